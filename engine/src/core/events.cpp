/*
 * Routes one touch at a time, and physics contacts, to listeners tied to scene nodes. touchBegan
 * offers the touch to live listeners front to back and records those that accept in _claimed;
 * touchMoved, touchEnded and touchCancelled then speak to these alone. The dispatcher holds one
 * reference per registered listener and another per claim, and each delivery works on a held list
 * because handlers may change the registrations. _scratch, _pending and _deliverSpare are buffers
 * kept between calls to save allocations.
 */
#include "engine/events.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/scene_controller.h"

namespace engine {

void Touch::setTouchInfo(int id, Vec2 location) {
    _id = id;
    _location = _previous = _start = location;
}

void Touch::moveTo(Vec2 location) {
    _previous = _location;
    _location = location;
}

TouchListener* TouchListener::create() {
    auto* listener = new (std::nothrow) TouchListener();
    if (listener) listener->autorelease();
    return listener;
}

ContactListener* ContactListener::create() {
    auto* listener = new (std::nothrow) ContactListener();
    if (listener) listener->autorelease();
    return listener;
}

EventDispatcher& EventDispatcher::instance() {
    static EventDispatcher dispatcher;
    return dispatcher;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // A listener sits on one node at a time; adding it again before removal does nothing, so the
    // reference taken below is matched by one release.
    if (!listener || !node || listener->_registered) return;
    listener->retain();
    listener->_node = node;
    listener->_registered = true;
    _listeners.push_back(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    const auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it == _listeners.end()) return;
    _listeners.erase(it);
    // A claim on the current touch holds its own reference, so it is given up separately; the
    // listener then hears no more of that touch.
    const auto claimed = std::find(_claimed.begin(), _claimed.end(), listener);
    if (claimed != _claimed.end()) {
        _claimed.erase(claimed);
        listener->release();
    }
    listener->_registered = false;
    listener->_node = nullptr;
    listener->release();
}

void EventDispatcher::removeEventListenersForNode(Node* node) {
    // Going backwards keeps the indices still to visit valid after an erase; the bound is tested
    // again in case a release leads to further removals.
    for (std::size_t i = _listeners.size(); i-- > 0;) {
        if (i < _listeners.size() && _listeners[i]->_node == node) removeEventListener(_listeners[i]);
    }
}

void EventDispatcher::removeAll() {
    releaseClaimed();
    std::vector<EventListener*> all;
    // Emptied before these releases, so code run by a listener's destruction finds no half-cleared
    // list. A held touch is dropped without onTouchCancelled.
    all.swap(_listeners);
    for (EventListener* l : all) {
        l->_registered = false;
        l->_node = nullptr;
        l->release();
    }
    _touchHeld = false;
}

// Children with negative local Z are drawn before their parent, the others after. With children at
// -1, 0 and 2 the order is -1, the node itself, 0, 2; the caller's reversal makes 2 the first to
// hear a touch.
void EventDispatcher::appendInDrawingOrder(const Node* node) {
    const std::vector<Node*>& children = node->getSortedChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) appendInDrawingOrder(children[i]);
    for (EventListener* l : _pending)
        if (l->_node == node) _scratch.push_back(l);
    for (; i < children.size(); ++i) appendInDrawingOrder(children[i]);
}

void EventDispatcher::collectTouchListenersFrontToBack() {
    _scratch.clear();
    _pending.clear();
    Scene* scene = SceneController::instance().getShownScene();
    if (!scene) return;
    for (EventListener* l : _listeners)
        if (dynamic_cast<TouchListener*>(l) && nodeIsLive(l)) _pending.push_back(l);
    if (_pending.size() < 2) {
        _scratch.assign(_pending.begin(), _pending.end());
        return;
    }
    // Walk the scene as it is drawn, then turn the list round: the front first.
    appendInDrawingOrder(scene);
    std::reverse(_scratch.begin(), _scratch.end());
}

void EventDispatcher::releaseClaimed() {
    std::vector<EventListener*> claimed;
    claimed.swap(_claimed);
    for (EventListener* l : claimed) l->release();
    keepStorage(claimed);
}

void EventDispatcher::keepStorage(std::vector<EventListener*>& used) {
    used.clear();
    // If a handler began a new touch meanwhile, _claimed may hold its claims and must not be
    // swapped away.
    if (_claimed.empty() && used.capacity() > _claimed.capacity()) _claimed.swap(used);
}

void EventDispatcher::setTouchEnabled(bool enabled) {
    // Cancelling comes first so that claimants hear the touch is over; the later touchEnded finds
    // nothing held and returns.
    if (!enabled && _touchHeld) touchCancelled();
    _touchEnabled = enabled;
}

bool EventDispatcher::nodeIsLive(const EventListener* l) {
    return l->_registered && l->_enabled && l->_node && l->_node->isRunning() &&
           l->_node->getScene() == SceneController::instance().getShownScene();
}

void EventDispatcher::touchBegan(Vec2 location) {
    if (!_touchEnabled || _touchHeld) return;
    _touchHeld = true;
    _touch.setTouchInfo(_nextTouchId++, location);
    releaseClaimed();
    collectTouchListenersFrontToBack();
    // Retain what we are about to call: a handler may remove listeners or nodes.
    std::vector<EventListener*> candidates;
    // The spare buffer is taken out of the member, so a dispatch started inside a handler cannot
    // overwrite this list.
    candidates.swap(_deliverSpare);
    candidates.assign(_scratch.begin(), _scratch.end());
    for (EventListener* l : candidates) l->retain();
    Event event(Event::Type::TOUCH);
    for (EventListener* l : candidates) {
        auto* touch = static_cast<TouchListener*>(l);
        // An earlier handler may have taken this listener's node off the screen.
        if (!nodeIsLive(l) || !touch->onTouchBegan) continue;
        const bool claimed = touch->onTouchBegan(&_touch, &event);
        // A handler that removed its own listener gets no claim: removeEventListener has already
        // run and would not clear it.
        if (claimed && l->_registered) {
            l->retain();
            _claimed.push_back(l);
            if (touch->isSwallowTouches()) break;
        }
        if (event.isStopped()) break;
    }
    for (EventListener* l : candidates) l->release();
    candidates.clear();
    if (candidates.capacity() > _deliverSpare.capacity()) _deliverSpare.swap(candidates);
}

void EventDispatcher::touchMoved(Vec2 location) {
    if (!_touchEnabled || !_touchHeld) return;
    _touch.moveTo(location);
    std::vector<EventListener*> claimed;
    claimed.swap(_deliverSpare);
    // Copied rather than swapped out, as the claims must last until the touch ends. A claimant
    // that is not live misses this move but keeps its claim.
    claimed.assign(_claimed.begin(), _claimed.end());
    for (EventListener* l : claimed) l->retain();
    Event event(Event::Type::TOUCH);
    for (EventListener* l : claimed) {
        auto* touch = static_cast<TouchListener*>(l);
        if (nodeIsLive(l) && touch->onTouchMoved) touch->onTouchMoved(&_touch, &event);
        if (event.isStopped()) break;
    }
    for (EventListener* l : claimed) l->release();
    claimed.clear();
    if (claimed.capacity() > _deliverSpare.capacity()) _deliverSpare.swap(claimed);
}

void EventDispatcher::touchEnded(Vec2 location) {
    if (!_touchHeld) return;
    _touchHeld = false;
    _touch.moveTo(location);
    std::vector<EventListener*> claimed;
    // The claims' references move with the list. A handler removing a listener no longer finds it
    // in _claimed, so the release after the loop is the only one for that claim.
    claimed.swap(_claimed);
    Event event(Event::Type::TOUCH);
    for (EventListener* l : claimed) {
        auto* touch = static_cast<TouchListener*>(l);
        if (!l->_registered || event.isStopped()) continue;
        // A listener whose node has left the screen since the touch began is told it was cancelled.
        if (nodeIsLive(l)) {
            if (touch->onTouchEnded) touch->onTouchEnded(&_touch, &event);
        } else if (touch->onTouchCancelled) {
            touch->onTouchCancelled(&_touch, &event);
        }
    }
    for (EventListener* l : claimed) l->release();
    keepStorage(claimed);
}

void EventDispatcher::touchCancelled() {
    if (!_touchHeld) return;
    _touchHeld = false;
    std::vector<EventListener*> claimed;
    claimed.swap(_claimed);
    Event event(Event::Type::TOUCH);
    for (EventListener* l : claimed) {
        auto* touch = static_cast<TouchListener*>(l);
        // Unlike a move, a cancellation also reaches listeners that are disabled or whose node is
        // off the screen.
        if (l->_registered && touch->onTouchCancelled && !event.isStopped()) touch->onTouchCancelled(&_touch, &event);
    }
    for (EventListener* l : claimed) l->release();
    keepStorage(claimed);
}

bool EventDispatcher::dispatchContactBegin(PhysicsContact& contact, Scene* scene) {
    // A snapshot, held: handlers may add or remove listeners (their own or others).
    std::vector<EventListener*> listeners;
    listeners.swap(_deliverSpare);
    for (EventListener* l : _listeners)
        if (dynamic_cast<ContactListener*>(l)) listeners.push_back(l);
    for (EventListener* l : listeners) l->retain();
    bool accepted = true;
    for (EventListener* l : listeners) {
        auto* contactListener = static_cast<ContactListener*>(l);
        if (!l->_registered || !l->_enabled || !l->_node || !l->_node->isRunning()) continue;
        if (l->_node->getScene() != scene || !contactListener->onContactBegin) continue;
        // One refusal settles the result, yet the remaining listeners are still called; with no
        // listener the contact is accepted.
        if (!contactListener->onContactBegin(contact)) accepted = false;
    }
    for (EventListener* l : listeners) l->release();
    listeners.clear();
    if (listeners.capacity() > _deliverSpare.capacity()) _deliverSpare.swap(listeners);
    return accepted;
}

}  // namespace engine
