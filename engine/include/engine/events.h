#pragma once
// Touch and contact listeners and the event dispatcher.
//
// Listeners are registered with scene-graph priority, tied to a node: a
// listener is delivered to only while its node is in the running scene, and it
// goes away with the node. Touches go front to back in drawing order. A
// listener whose began handler returns true claims the touch and receives its
// moved, ended and cancelled events; a claiming listener that swallows stops
// the touch from reaching the listeners behind it.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Node;
class PhysicsContact;
class Scene;

class Touch {
public:
    int getId() const { return _id; }
    /// Where the touch is now, in design points.
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }

    void setTouchInfo(int id, Vec2 location);
    void moveTo(Vec2 location);

private:
    int _id = 0;
    Vec2 _location, _previous, _start;
};

class Event {
public:
    enum class Type { TOUCH, CONTACT };
    explicit Event(Type type) : _type(type) {}
    Type getType() const { return _type; }
    /// Stops delivery to the remaining listeners.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }

private:
    Type _type;
    bool _stopped = false;
};

class EventListener : public Ref {
public:
    Node* getNode() const { return _node; }
    bool isEnabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

protected:
    EventListener() = default;

private:
    friend class EventDispatcher;
    Node* _node = nullptr;
    bool _enabled = true;
    bool _registered = false;
};

/// One touch at a time.
class TouchListener : public EventListener {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static TouchListener* create();
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }

protected:
    TouchListener() = default;

private:
    bool _swallow = false;
};

/// Receives the beginning of contacts from the physics world of the scene.
class ContactListener : public EventListener {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static ContactListener* create();
    /// Returns whether to accept the contact; unset accepts.
    std::function<bool(PhysicsContact&)> onContactBegin;

protected:
    ContactListener() = default;
};

class EventDispatcher {
public:
    static EventDispatcher& instance();

    /// Retains the listener until it is removed or its node is destroyed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForNode(Node* node);
    std::size_t listenerCount() const { return _listeners.size(); }

    /// Input from the platform, in design points. One touch at a time: a new
    /// touch-down while one is held is ignored.
    void touchBegan(Vec2 location);
    void touchMoved(Vec2 location);
    void touchEnded(Vec2 location);
    void touchCancelled();
    bool isTouchHeld() const { return _touchHeld; }
    /// While disabled (scene transitions), touches are dropped and a held one is cancelled.
    void setTouchEnabled(bool enabled);

    /// Delivers a contact-begin to the contact listeners whose nodes are running
    /// in `scene` (the scene that owns the reporting world); the contact is
    /// accepted when every listener accepts it.
    bool dispatchContactBegin(PhysicsContact& contact, Scene* scene);

    /// Drops every listener (tests).
    void removeAll();

private:
    void collectTouchListenersFrontToBack();
    void appendInDrawingOrder(const Node* node);
    void releaseClaimed();
    /// Hands a spent list's storage back to the claimed list, so a touch allocates nothing.
    void keepStorage(std::vector<EventListener*>& used);

    /// Whether a listener's node takes part in what the shown scene delivers now.
    static bool nodeIsLive(const EventListener* listener);

    std::vector<EventListener*> _listeners;  // retained
    std::vector<EventListener*> _scratch;
    std::vector<EventListener*> _pending;
    std::vector<EventListener*> _deliverSpare;  // reused: input allocates nothing per event
    std::vector<EventListener*> _claimed;    // retained while the touch lasts
    Touch _touch;
    bool _touchHeld = false;
    bool _touchEnabled = true;
    int _nextTouchId = 1;
};

}  // namespace engine
