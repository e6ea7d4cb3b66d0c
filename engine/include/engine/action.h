#pragma once
// Timed animations.
//
// An action of duration d ends in the first frame in which its elapsed time
// reaches d; the time left over in that frame runs on into the next action of
// a sequence (and into the next cycle of an endless repeat), so long runs keep
// their rhythm exactly. Instant actions take no time.

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/math.h"
#include "engine/ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    /// Binds the action to its node and takes the start values from it.
    virtual void startWithTarget(Node* target);
    /// Advances by dt seconds. Returns the part of dt that was left over when the
    /// action finished in this call, or a negative number while it goes on.
    virtual float advance(float dt) = 0;
    virtual bool isDone() const = 0;
    /// The duration in seconds; endless actions report a negative duration.
    virtual float getDuration() const = 0;
    /// A fresh copy that has not started.
    virtual Action* clone() const = 0;
    Node* getTarget() const { return _target; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    /// Set once the action is taken off its node; a stopped action does nothing more,
    /// even when it is stopped from inside one of its own steps.
    bool isStopped() const { return _stopped; }

protected:
    Action() = default;
    Node* _target = nullptr;  // not retained: the node owns its actions
    int _tag = -1;

private:
    friend class ActionManager;
    bool _stopped = false;
};

/// An action that runs for a set time; `update` receives the progress 0..1.
class IntervalAction : public Action {
public:
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return _done; }
    float getDuration() const override { return _duration; }
    double getElapsed() const { return _elapsed; }

protected:
    explicit IntervalAction(float duration);
    virtual void update(float progress) = 0;

    float _duration;
    double _elapsed = 0.0;
    bool _done = false;
};

/// Does nothing for a while.
class Delay : public IntervalAction {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static Delay* create(float seconds);
    Action* clone() const override;

protected:
    explicit Delay(float seconds) : IntervalAction(seconds) {}
    void update(float) override {}
};

/// Calls a function once, taking no time.
class CallBack : public IntervalAction {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static CallBack* create(std::function<void()> function);
    Action* clone() const override;

protected:
    explicit CallBack(std::function<void()> f) : IntervalAction(0.0f), _function(std::move(f)) {}
    void update(float progress) override;

private:
    std::function<void()> _function;
};

/// Removes its node from the parent, taking no time.
class RemoveSelf : public IntervalAction {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static RemoveSelf* create(bool cleanup = true);
    Action* clone() const override;

protected:
    explicit RemoveSelf(bool cleanup) : IntervalAction(0.0f), _cleanup(cleanup) {}
    void update(float progress) override;

private:
    bool _cleanup;
};

/// Runs actions one after another.
class Sequence : public IntervalAction {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static Sequence* create(std::initializer_list<Action*> actions);
    static Sequence* create(const std::vector<Action*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    Action* clone() const override;

protected:
    explicit Sequence(const std::vector<Action*>& actions);
    void update(float) override {}

private:
    std::vector<Action*> _actions;  // retained
    std::size_t _current = 0;
};

/// Runs actions at the same time; done when the longest is done.
class Parallel : public IntervalAction {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static Parallel* create(std::initializer_list<Action*> actions);
    static Parallel* create(const std::vector<Action*>& actions);
    ~Parallel() override;
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    Action* clone() const override;

protected:
    explicit Parallel(const std::vector<Action*>& actions);
    void update(float) override {}

private:
    std::vector<Action*> _actions;  // retained
};

/// Repeats an action for ever; each cycle starts from the values the last one ended with.
class RepeatForever : public Action {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static RepeatForever* create(Action* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    float advance(float dt) override;
    bool isDone() const override { return false; }
    float getDuration() const override { return -1.0f; }
    Action* clone() const override;
    unsigned getCycles() const { return _cycles; }

protected:
    explicit RepeatForever(Action* inner);

private:
    Action* _inner;  // retained
    unsigned _cycles = 0;
};

class MoveBy : public IntervalAction {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    Action* clone() const override;

protected:
    MoveBy(float duration, Vec2 delta) : IntervalAction(duration), _delta(delta) {}
    void update(float progress) override;
    Vec2 _delta;
    Vec2 _start;
};

class MoveTo : public IntervalAction {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static MoveTo* create(float duration, Vec2 target);
    void startWithTarget(Node* target) override;
    Action* clone() const override;

protected:
    MoveTo(float duration, Vec2 end) : IntervalAction(duration), _end(end) {}
    void update(float progress) override;
    Vec2 _end;
    Vec2 _start;
};

class ScaleTo : public IntervalAction {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    Action* clone() const override;

protected:
    ScaleTo(float duration, float sx, float sy) : IntervalAction(duration), _endX(sx), _endY(sy) {}
    void update(float progress) override;
    float _endX, _endY;
    float _startX = 1.0f, _startY = 1.0f;
};

/// Turns by an angle in degrees, positive clockwise.
class RotateBy : public IntervalAction {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    Action* clone() const override;

protected:
    RotateBy(float duration, float degrees) : IntervalAction(duration), _angle(degrees) {}
    void update(float progress) override;
    float _angle;
    float _start = 0.0f;
};

/// Fades the node's opacity from where it is to a value.
class FadeTo : public IntervalAction {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static FadeTo* create(float duration, std::uint8_t opacity);
    void startWithTarget(Node* target) override;
    Action* clone() const override;

protected:
    FadeTo(float duration, std::uint8_t opacity) : IntervalAction(duration), _end(opacity) {}
    void update(float progress) override;
    std::uint8_t _end;
    std::uint8_t _start = 255;
};

/// Fades to full opacity.
class FadeIn : public FadeTo {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static FadeIn* create(float duration);
    Action* clone() const override;

protected:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

/// Fades to opacity 0.
class FadeOut : public FadeTo {
public:
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static FadeOut* create(float duration);
    Action* clone() const override;

protected:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

/// Runs the actions of all nodes. The scene controller advances it once per frame;
/// actions of nodes that are not in the running scene wait.
class ActionManager {
public:
    static ActionManager& instance();

    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    std::size_t numberOfRunningActionsInTarget(const Node* target) const;
    std::size_t totalActions() const;
    /// Advances every action of every running node by dt.
    void update(float dt);
    /// Drops every action (tests).
    void removeAll();

private:
    struct Entry {
        Node* target;
        Action* action;  // retained
        bool removed;
    };
    std::vector<Entry> _entries;
    std::vector<Entry> _added;  // added while updating
    std::vector<Action*> _droppedSpare;
    bool _updating = false;
    bool _needsCompaction = false;
    void compact();
};

}  // namespace engine
