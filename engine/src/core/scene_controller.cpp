/*
 * Drives the program one frame at a time and owns the running scene, the pending one and the view.
 * step() first makes a pending scene change and moves a fade on, then runs input, per-frame
 * callbacks, actions, physics and drawing, and last drains the release pool. Requests made during
 * a frame are put off: replaceScene() only records the scene for the next step, and end() waits
 * until the frame is done. The scheduler keeps the list of nodes that want a call each frame.
 */
#include "engine/scene_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/action.h"
#include "engine/events.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/physics.h"
#include "engine/ref.h"
#include "engine/renderer.h"
#include "engine/scene.h"

namespace engine {

SceneController& SceneController::instance() {
    static SceneController controller;
    return controller;
}

void SceneController::setView(std::unique_ptr<View> view) { _view = std::move(view); }

void SceneController::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // A size that is not positive leaves the old one in place, while the policy still changes.
    if (width > 0 && height > 0) _designSize = Size(width, height);
    _fit.policy = policy;
}

void SceneController::setDefaultDesignSize(Size size) {
    if (size.width <= 0 || size.height <= 0) return;
    // Kept apart from the current size, so that reset() can return to it.
    _defaultDesignSize = size;
    _designSize = size;
}

Size SceneController::getFrameSize() const { return _view ? _view->getFrameSize() : Size(); }

Viewport SceneController::getFrameViewport() const {
    return Viewport::fit(_fit, getFrameSize(), _designSize, _contentScale);
}

// Unlike getFrameViewport(), which fits the window as it is now, this keeps the area the showing
// scene was built for.
Viewport SceneController::getViewport() const {
    const Viewport frame = getFrameViewport();
    const Scene* shown = getShownScene();
    if (!shown || !shown->getBuiltForArea() || !_view) return frame;
    const Rect& built = *shown->getBuiltForArea();
    // A hundredth of a point: the same shape, however it was computed.
    constexpr float kSame = 0.01f;
    const bool same = std::fabs(built.origin.x - frame.visibleOrigin.x) < kSame &&
                      std::fabs(built.origin.y - frame.visibleOrigin.y) < kSame &&
                      std::fabs(built.size.width - frame.visibleSize.width) < kSame &&
                      std::fabs(built.size.height - frame.visibleSize.height) < kSame;
    return same ? frame : Viewport::showing(built, frame.frameSize, _contentScale);
}

// Taken from the window and not from the showing scene, because Scene::init() lays out new scenes
// by it.
Size SceneController::getVisibleSize() const { return getFrameViewport().visibleSize; }
Vec2 SceneController::getVisibleOrigin() const { return getFrameViewport().visibleOrigin; }

void SceneController::setOverlay(Node* overlay) {
    if (overlay == _overlay) return;
    if (overlay) overlay->retain();
    if (_overlay) _overlay->release();
    _overlay = overlay;
}

void SceneController::runWithScene(Scene* scene) {
    // After a failure no scene starts until reset() clears the message.
    if (!scene || !_failure.empty()) return;
    if (_running) {
        replaceScene(scene);
        return;
    }
    _ended = false;
    scene->retain();
    _running = scene;
    // The first scene enters at once, without waiting for a step.
    _running->onEnter();
}

void SceneController::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!_running) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    // The last request before a step wins. The retain above comes first, in case the same scene is
    // asked for twice.
    if (_next) _next->release();
    _next = scene;
}

Scene* SceneController::getShownScene() const {
    // Physics and the viewport follow the scene inside a fade, not the fade itself.
    if (auto* t = dynamic_cast<TransitionFade*>(_running)) return t->getShownScene();
    return _running;
}

void SceneController::setNextScene() {
    Scene* next = _next;
    // Cleared before any handler runs, so a replaceScene() from an enter or exit handler is kept
    // for the next step.
    _next = nullptr;
    Scene* old = _running;
    if (auto* transition = dynamic_cast<TransitionFade*>(next)) {
        // The old scene stays on (and running) for the first half of the fade.
        if (auto* oldTransition = dynamic_cast<TransitionFade*>(old)) {
            // A fade replaced by another fade: the new one starts from what shows now.
            transition->setOutgoing(oldTransition->getShownScene());
            // Without this, the old fade's destructor would make the scene that was just handed
            // over leave.
            oldTransition->setOutgoing(nullptr);
        } else {
            transition->setOutgoing(old);
        }
        _running = transition;  // keeps the reference taken by replaceScene
        transition->onEnter();
        // Touches stay off until the fade finishes, a plain scene cuts it short, or the run ends.
        EventDispatcher::instance().setTouchEnabled(false);
        if (old) old->release();
        return;
    }
    if (old) {
        // A fade cut short by a plain scene: what it shows leaves first.
        if (auto* cut = dynamic_cast<TransitionFade*>(old)) cut->leave(next);
        // A scene replaced by itself neither leaves nor is cleaned up.
        if (old->isRunning() && old != next) old->onExit();
        if (old != next) old->cleanup();
    }
    _running = next;
    // It may be running already, when the fade that was cut short was showing it.
    if (!_running->isRunning()) _running->onEnter();
    if (old) old->release();
    EventDispatcher::instance().setTouchEnabled(true);
}

void SceneController::end() {
    if (_stepping) {
        // From inside a frame (a contact report, a callback): the scene and its
        // physics world are still at work; end once the frame is done.
        _endRequested = true;
        return;
    }
    _endRequested = false;
    if (_next) {
        // The pending scene never entered, so dropping its reference is enough.
        _next->release();
        _next = nullptr;
    }
    if (_running) {
        Scene* old = _running;
        _running = nullptr;
        if (auto* fade = dynamic_cast<TransitionFade*>(old)) fade->leave(nullptr);
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old->release();
    }
    _ended = true;
    EventDispatcher::instance().setTouchEnabled(true);
    ReleasePool::instance().drain();
}

void SceneController::fail(const std::string& message) {
    // The first message is kept; later failures only ask for the end again.
    if (_failure.empty()) {
        _failure = message.empty() ? std::string("the game cannot go on") : message;
        logError("game", "the game stops: " + _failure);
    }
    end();
}

void SceneController::queueInput(std::function<void()> input) { _input.push_back(std::move(input)); }

void SceneController::step(float dt, bool drawFrame) {
    if (_ended) return;
    _stepping = true;
    // Changed before anything else, so that the whole frame works on one scene.
    if (_next) setNextScene();

    if (auto* transition = dynamic_cast<TransitionFade*>(_running)) {
        if (transition->advanceTransition(dt)) {
            Scene* in = transition->getIncomingScene();
            // Held before the fade is released, since the fade's destructor drops its own
            // reference.
            in->retain();
            _running = in;
            // The incoming scene is not a child of the fade, so it goes on running.
            transition->onExit();
            transition->release();
            EventDispatcher::instance().setTouchEnabled(true);
        }
    }

    // 1. input
    _inputNow.swap(_input);
    // Input queued by one of these calls lands in the other list and waits for the next frame.
    for (auto& input : _inputNow) input();
    _inputNow.clear();

    // 2. per-frame callbacks, then animations
    Scheduler::instance().update(dt);
    ActionManager::instance().update(dt);

    // 3. physics of the scene that shows (held: nothing a report does may free it mid-step)
    if (Scene* shown = getShownScene()) {
        if (PhysicsWorld* world = shown->getPhysicsWorld()) {
            RefPtr<Scene> keep(shown);
            world->step(dt);
        }
    }

    // 4. drawing
    if (drawFrame) draw();

    // 5. what nobody holds any more goes
    ReleasePool::instance().drain();
    ++_frames;
    _stepping = false;
    if (_endRequested) end();
}

void SceneController::draw() {
    // Without a view the frame's logic still runs; only the drawing is left out.
    if (!_view || !_running) return;
    Renderer* renderer = _view->getRenderer();
    if (!renderer) return;
    _view->beginFrame(getViewport());
    // With no parent to cascade from, the scene's own opacity counts.
    _running->visit(*renderer, Affine::identity(), 255, false);
    // Visited after the scene, so it lies on top, fades included.
    if (_overlay) _overlay->visit(*renderer, Affine::identity(), 255, false);
    _view->endFrame();
}

// Draws the present state again without moving time, input or the frame count.
void SceneController::drawStill() {
    if (_ended) return;
    draw();
    ReleasePool::instance().drain();
}

void SceneController::reset() {
    // Makes the end() below act at once instead of putting itself off.
    _stepping = false;
    end();
    // Undoes what end() has just set, or step() would return at once.
    _ended = false;
    _failure.clear();
    _input.clear();
    _inputNow.clear();
    _view.reset();
    setOverlay(nullptr);
    _designSize = _defaultDesignSize;
    _fit = DesignFit{};
    _contentScale = 1.0f;
    _animationInterval = 1.0 / 60.0;
    _displayStats = false;
    _animating = true;
    _frames = 0;
    ReleasePool::instance().drain();
}

// --- Scheduler ------------------------------------------------------------------------

Scheduler& Scheduler::instance() {
    static Scheduler scheduler;
    return scheduler;
}

void Scheduler::scheduleUpdate(Node* node) {
    // Plain pointers without a reference, each node once; a node strikes itself off in its
    // destructor.
    if (std::find(_nodes.begin(), _nodes.end(), node) == _nodes.end()) _nodes.push_back(node);
}

void Scheduler::unscheduleUpdate(Node* node) {
    const auto it = std::find(_nodes.begin(), _nodes.end(), node);
    if (it != _nodes.end()) _nodes.erase(it);
    if (_updating) {
        // Keep the snapshot from calling it later in this frame.
        std::replace(_snapshot.begin(), _snapshot.end(), node, static_cast<Node*>(nullptr));
    }
}

void Scheduler::update(float dt) {
    _snapshot.assign(_nodes.begin(), _nodes.end());
    // A callback may drop the last reference to a node further down the list; this keeps it alive
    // until the round is over.
    for (Node* node : _snapshot) node->retain();
    std::vector<Node*> held;
    held.swap(_heldSpare);
    // A second copy, because entries in the snapshot may be set to null while each retain still
    // needs its release.
    held.assign(_snapshot.begin(), _snapshot.end());
    _updating = true;
    for (std::size_t i = 0; i < _snapshot.size(); ++i) {
        Node* node = _snapshot[i];
        // A node outside the running scene is skipped but stays listed. One scheduled during this
        // round gets its first call in the next frame.
        if (node && node->isRunning() && node->isUpdateScheduled()) node->update(dt);
    }
    _updating = false;
    for (Node* node : held) node->release();
    held.clear();
    // Gives the larger buffer back for the next frame, which saves allocating it again.
    if (held.capacity() > _heldSpare.capacity()) _heldSpare.swap(held);
}

std::size_t Scheduler::scheduledCount() const { return _nodes.size(); }

void Scheduler::removeAll() { _nodes.clear(); }

}  // namespace engine
