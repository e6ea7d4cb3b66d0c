#include "engine/events.h"

#include <algorithm>
#include <unordered_map>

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
    for (std::size_t i = _listeners.size(); i-- > 0;) {
        if (i < _listeners.size() && _listeners[i]->_node == node) removeEventListener(_listeners[i]);
    }
}

void EventDispatcher::removeAll() {
    releaseClaimed();
    std::vector<EventListener*> all;
    all.swap(_listeners);
    for (EventListener* l : all) {
        l->_registered = false;
        l->_node = nullptr;
        l->release();
    }
    _touchHeld = false;
}

namespace {
// Drawing order of the running scene: the index at which each node is drawn.
void numberInDrawingOrder(Node* node, std::unordered_map<const Node*, unsigned>& order, unsigned& next) {
    const std::vector<Node*>& children = node->getSortedChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberInDrawingOrder(children[i], order, next);
    order[node] = next++;
    for (; i < children.size(); ++i) numberInDrawingOrder(children[i], order, next);
}
}  // namespace

void EventDispatcher::collectTouchListenersFrontToBack() {
    _scratch.clear();
    Scene* scene = SceneController::instance().getShownScene();
    if (!scene) return;
    for (EventListener* l : _listeners) {
        if (dynamic_cast<TouchListener*>(l) && l->_enabled && l->_node && l->_node->isRunning() &&
            l->_node->getScene() == scene)
            _scratch.push_back(l);
    }
    if (_scratch.size() < 2) return;
    std::unordered_map<const Node*, unsigned> order;
    unsigned next = 0;
    numberInDrawingOrder(scene, order, next);
    std::stable_sort(_scratch.begin(), _scratch.end(), [&](EventListener* a, EventListener* b) {
        return order[a->_node] > order[b->_node];
    });
}

void EventDispatcher::releaseClaimed() {
    std::vector<EventListener*> claimed;
    claimed.swap(_claimed);
    for (EventListener* l : claimed) l->release();
}

void EventDispatcher::setTouchEnabled(bool enabled) {
    if (!enabled && _touchHeld) touchCancelled();
    _touchEnabled = enabled;
}

void EventDispatcher::touchBegan(Vec2 location) {
    if (!_touchEnabled || _touchHeld) return;
    _touchHeld = true;
    _touch.setTouchInfo(_nextTouchId++, location);
    releaseClaimed();
    collectTouchListenersFrontToBack();
    // Retain what we are about to call: a handler may remove listeners or nodes.
    std::vector<EventListener*> candidates = _scratch;
    for (EventListener* l : candidates) l->retain();
    Event event(Event::Type::TOUCH);
    for (EventListener* l : candidates) {
        auto* touch = static_cast<TouchListener*>(l);
        if (!l->_registered || !l->_enabled) continue;
        if (!touch->onTouchBegan) continue;
        const bool claimed = touch->onTouchBegan(&_touch, &event);
        if (claimed && l->_registered) {
            l->retain();
            _claimed.push_back(l);
            if (touch->isSwallowTouches()) break;
        }
        if (event.isStopped()) break;
    }
    for (EventListener* l : candidates) l->release();
}

void EventDispatcher::touchMoved(Vec2 location) {
    if (!_touchEnabled || !_touchHeld) return;
    _touch.moveTo(location);
    std::vector<EventListener*> claimed = _claimed;
    for (EventListener* l : claimed) l->retain();
    Event event(Event::Type::TOUCH);
    for (EventListener* l : claimed) {
        auto* touch = static_cast<TouchListener*>(l);
        if (l->_registered && touch->onTouchMoved) touch->onTouchMoved(&_touch, &event);
        if (event.isStopped()) break;
    }
    for (EventListener* l : claimed) l->release();
}

void EventDispatcher::touchEnded(Vec2 location) {
    if (!_touchHeld) return;
    _touchHeld = false;
    _touch.moveTo(location);
    std::vector<EventListener*> claimed;
    claimed.swap(_claimed);
    Event event(Event::Type::TOUCH);
    for (EventListener* l : claimed) {
        auto* touch = static_cast<TouchListener*>(l);
        if (l->_registered && touch->onTouchEnded && !event.isStopped()) touch->onTouchEnded(&_touch, &event);
    }
    for (EventListener* l : claimed) l->release();
}

void EventDispatcher::touchCancelled() {
    if (!_touchHeld) return;
    _touchHeld = false;
    std::vector<EventListener*> claimed;
    claimed.swap(_claimed);
    Event event(Event::Type::TOUCH);
    for (EventListener* l : claimed) {
        auto* touch = static_cast<TouchListener*>(l);
        if (l->_registered && touch->onTouchCancelled && !event.isStopped()) touch->onTouchCancelled(&_touch, &event);
    }
    for (EventListener* l : claimed) l->release();
}

bool EventDispatcher::dispatchContactBegin(PhysicsContact& contact, Scene* scene) {
    bool accepted = true;
    // Contact listeners are few; walk by index because a handler may add or remove listeners.
    for (std::size_t i = 0; i < _listeners.size(); ++i) {
        EventListener* l = _listeners[i];
        auto* contactListener = dynamic_cast<ContactListener*>(l);
        if (!contactListener || !l->_enabled || !l->_node || !l->_node->isRunning()) continue;
        if (l->_node->getScene() != scene) continue;
        if (!contactListener->onContactBegin) continue;
        RefPtr<EventListener> keep(l);
        if (!contactListener->onContactBegin(contact)) accepted = false;
    }
    return accepted;
}

}  // namespace engine
