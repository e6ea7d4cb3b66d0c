/*
 * Runs timed changes on nodes: a manager advances each running action once a frame, and the action
 * writes position, scale, rotation or opacity into its target, or makes a call. The parts are tied
 * together by the result of advance: a negative number means the action is still running or was
 * stopped, while zero or more means it has finished and gives the time it did not use. Containers
 * pass that leftover on, so a chain of steps loses no time at frame borders. An action must be
 * started on a target before it is advanced, and starting it again rewinds it. Containers and the
 * manager retain the actions they hold.
 */
#include "engine/action.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"

namespace engine {

namespace {
// Frame times are floats: 30 frames of 1/60 s add up to a hair under 0.5 s.
// An action counts as finished once it is this close to its duration.
constexpr double kTimeEpsilon = 1e-6;

// The nothrow new in the create functions can give null, which passes through here unchanged.
// Otherwise the caller gets an object it does not own and must retain, or hand to a container or
// the manager, to keep.
template <class T>
T* autoreleased(T* action) {
    if (action) action->autorelease();
    return action;
}
}  // namespace

// --- Action / IntervalAction ---------------------------------------------------

void Action::startWithTarget(Node* target) { _target = target; }

// A negative duration counts as zero, which makes the action finish on its first advance.
IntervalAction::IntervalAction(float duration) : _duration(std::max(0.0f, duration)) {}

// Clearing both fields is what lets one object run many times; without it, advance would return at
// once on the second run.
void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0.0;
    _done = false;
}

// With a duration of 0.5 s, 0.49 s elapsed and a dt of 0.03, the sum is 0.52, so update(1) runs
// and 0.02 is returned for the next step. A duration of zero takes this branch at once, so the
// division below never sees a zero.
float IntervalAction::advance(float dt) {
    if (_done) return dt;
    if (isStopped()) return -1.0f;
    _elapsed += dt;
    if (_elapsed + kTimeEpsilon >= _duration) {
        // Worked out before update(1), because that call may run user code that frees this action;
        // after it only the local is read. Within the epsilon the difference can be negative,
        // hence the floor at 0, since a negative result would read as still running.
        const double left = std::max(0.0, _elapsed - _duration);
        _elapsed = _duration;
        _done = true;
        update(1.0f);
        return static_cast<float>(left);
    }
    update(static_cast<float>(_elapsed / _duration));
    return -1.0f;
}

// --- instant actions ------------------------------------------------------------------

Delay* Delay::create(float seconds) { return autoreleased(new (std::nothrow) Delay(seconds)); }
// Like the other clones here, this copies the settings and not the progress, so the copy starts
// from the beginning.
Action* Delay::clone() const { return Delay::create(_duration); }

CallBack* CallBack::create(std::function<void()> function) {
    return autoreleased(new (std::nothrow) CallBack(std::move(function)));
}
Action* CallBack::clone() const { return CallBack::create(_function); }

// An instant action's update(1) comes exactly once per run (IntervalAction::advance).
void CallBack::update(float progress) {
    if (progress >= 1.0f) {
        if (_function) {
            // The call may stop this very action (and free it): work on a copy.
            std::function<void()> f = _function;
            f();
        }
    }
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return autoreleased(new (std::nothrow) RemoveSelf(cleanup)); }
Action* RemoveSelf::clone() const { return RemoveSelf::create(_cleanup); }

void RemoveSelf::update(float progress) {
    if (progress >= 1.0f) {
        // ActionManager::update retains the target around each step, so a node whose last other
        // owner is its parent outlives this removal until the step has returned.
        if (_target) _target->removeFromParentAndCleanup(_cleanup);
    }
}

// --- Sequence ---------------------------------------------------------------------

namespace {
float totalDuration(const std::vector<Action*>& actions) {
    float total = 0.0f;
    for (const Action* a : actions) total += std::max(0.0f, a->getDuration());
    return total;
}
float longestDuration(const std::vector<Action*>& actions) {
    float longest = 0.0f;
    for (const Action* a : actions) longest = std::max(longest, a->getDuration());
    return longest;
}
// Null entries are dropped, so a caller may pass null for an optional step.
std::vector<Action*> nonNull(std::initializer_list<Action*> actions) {
    std::vector<Action*> list;
    for (Action* a : actions)
        if (a) list.push_back(a);
    return list;
}
}  // namespace

// Expects a list without nulls, which create guarantees. The steps arrive autoreleased, so the
// retain here keeps them past the current pool.
Sequence::Sequence(const std::vector<Action*>& actions) : IntervalAction(totalDuration(actions)), _actions(actions) {
    for (Action* a : _actions) a->retain();
}

Sequence::~Sequence() {
    for (Action* a : _actions) a->release();
}

Sequence* Sequence::create(std::initializer_list<Action*> actions) { return create(nonNull(actions)); }

Sequence* Sequence::create(const std::vector<Action*>& actions) {
    std::vector<Action*> list;
    for (Action* a : actions)
        if (a) list.push_back(a);
    return autoreleased(new (std::nothrow) Sequence(list));
}

// The steps are cloned too, because each one holds its own target and elapsed time; two sequences
// sharing a step would overwrite each other's progress.
Action* Sequence::clone() const {
    std::vector<Action*> copies;
    for (const Action* a : _actions) copies.push_back(a->clone());
    return Sequence::create(copies);
}

void Sequence::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    _current = 0;
    // Only the first step starts now. The others start when their turn comes, so that a move, for
    // instance, reads the position that the steps before it left behind.
    if (!_actions.empty()) _actions[0]->startWithTarget(target);
}

// With a delay of 0.1 s before a move of 0.5 s, a dt of 0.25 finishes the delay, starts the move
// and advances it by the remaining 0.15. Steps of zero duration use up no time, so several in a
// row run in the same call. An empty sequence finishes at once and returns the whole dt.
float Sequence::advance(float dt) {
    if (_done) return dt;
    if (isStopped()) return -1.0f;
    RefPtr<Sequence> keep(this);  // a step may stop the action that runs this sequence
    float left = dt;
    while (_current < _actions.size()) {
        Action* action = _actions[_current];
        left = action->advance(left);
        // Stopping marks the outer action and not its steps, so the sequence has to check its own
        // flag after each step, or the steps after a call that stopped it would still run.
        if (left < 0.0f || isStopped()) return -1.0f;
        ++_current;
        if (_current < _actions.size()) _actions[_current]->startWithTarget(_target);
    }
    _done = true;
    return std::max(0.0f, left);
}

// --- Parallel --------------------------------------------------------------------------

Parallel::Parallel(const std::vector<Action*>& actions) : IntervalAction(longestDuration(actions)), _actions(actions) {
    for (Action* a : _actions) a->retain();
}

Parallel::~Parallel() {
    for (Action* a : _actions) a->release();
}

Parallel* Parallel::create(std::initializer_list<Action*> actions) { return create(nonNull(actions)); }

Parallel* Parallel::create(const std::vector<Action*>& actions) {
    std::vector<Action*> list;
    for (Action* a : actions)
        if (a) list.push_back(a);
    return autoreleased(new (std::nothrow) Parallel(list));
}

Action* Parallel::clone() const {
    std::vector<Action*> copies;
    for (const Action* a : _actions) copies.push_back(a->clone());
    return Parallel::create(copies);
}

void Parallel::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    for (Action* a : _actions) a->startWithTarget(target);
}

// Every unfinished child gets the full dt. The time left over is the smallest leftover, as it
// belongs to the child that ended last: with 0.03 s and 0.08 s to go and a dt of 0.1, the children
// return 0.07 and 0.02, and the result is 0.02.
float Parallel::advance(float dt) {
    if (_done) return dt;
    if (isStopped()) return -1.0f;
    RefPtr<Parallel> keep(this);
    float smallestLeft = dt;
    bool allDone = true;
    for (Action* a : _actions) {
        // A child that ended in an earlier frame would return the whole dt again; it is skipped
        // until the next start resets it.
        if (a->isDone()) continue;
        const float left = a->advance(dt);
        if (left < 0.0f) {
            allDone = false;
        } else {
            smallestLeft = std::min(smallestLeft, left);
        }
        if (isStopped()) return -1.0f;
    }
    if (!allDone) return -1.0f;
    _done = true;
    return std::max(0.0f, smallestLeft);
}

// --- RepeatForever -------------------------------------------------------------------

RepeatForever::RepeatForever(Action* inner) : _inner(inner) { _inner->retain(); }
RepeatForever::~RepeatForever() { _inner->release(); }

RepeatForever* RepeatForever::create(Action* action) {
    if (!action) return nullptr;
    return autoreleased(new (std::nothrow) RepeatForever(action));
}

Action* RepeatForever::clone() const { return RepeatForever::create(_inner->clone()); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _cycles = 0;
    _inner->startWithTarget(target);
}

// Never returns zero or more, so the manager does not retire it and a sequence does not get past
// it; it ends only by being removed. With an inner action of 0.5 s, a dt of 1.2 completes two
// cycles and puts 0.2 into the third.
float RepeatForever::advance(float dt) {
    if (isStopped()) return -1.0f;
    RefPtr<RepeatForever> keep(this);
    float left = dt;
    // A cycle that takes no time runs once per frame, never in a tight loop.
    const bool instant = _inner->getDuration() <= 0.0f;
    // The bound caps the cycles of one call when the inner action is tiny next to dt; time still
    // left after that is dropped.
    for (int guard = 0; guard < 10000; ++guard) {
        left = _inner->advance(left);
        if (left < 0.0f || isStopped()) return -1.0f;
        ++_cycles;
        // The restart comes before the return, so the inner action is ready for the next frame
        // even when the cycle ended exactly on dt.
        _inner->startWithTarget(_target);
        if (instant || left <= 0.0f) return -1.0f;
    }
    return -1.0f;
}

// --- moves, scales, turns, fades ------------------------------------------------------

MoveBy* MoveBy::create(float duration, Vec2 delta) { return autoreleased(new (std::nothrow) MoveBy(duration, delta)); }
Action* MoveBy::clone() const { return MoveBy::create(_duration, _delta); }
void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    _start = target ? target->getPosition() : Vec2();
}
void MoveBy::update(float t) {
    // Computed from the start position each time and not added step by step, so rounding does not
    // build up. It also means that two moves running on one node overwrite each other, and the one
    // advanced last shows.
    if (_target) _target->setPosition(_start + _delta * t);
}

MoveTo* MoveTo::create(float duration, Vec2 target) { return autoreleased(new (std::nothrow) MoveTo(duration, target)); }
Action* MoveTo::clone() const { return MoveTo::create(_duration, _end); }
void MoveTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    _start = target ? target->getPosition() : Vec2();
}
void MoveTo::update(float t) {
    // The last step sets the end itself, since start plus difference can miss it by a rounding
    // error.
    if (_target) _target->setPosition(t >= 1.0f ? _end : _start + (_end - _start) * t);
}

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return autoreleased(new (std::nothrow) ScaleTo(duration, sx, sy));
}
Action* ScaleTo::clone() const { return ScaleTo::create(_duration, _endX, _endY); }
void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    if (target) {
        _startX = target->getScaleX();
        _startY = target->getScaleY();
    }
}
void ScaleTo::update(float t) {
    if (!_target) return;
    if (t >= 1.0f) {
        _target->setScale(_endX, _endY);
    } else {
        _target->setScale(_startX + (_endX - _startX) * t, _startY + (_endY - _startY) * t);
    }
}

RotateBy* RotateBy::create(float duration, float degrees) {
    return autoreleased(new (std::nothrow) RotateBy(duration, degrees));
}
Action* RotateBy::clone() const { return RotateBy::create(_duration, _angle); }
void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    _start = target ? target->getRotation() : 0.0f;
}
void RotateBy::update(float t) {
    if (_target) _target->setRotation(_start + _angle * t);
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity) {
    return autoreleased(new (std::nothrow) FadeTo(duration, opacity));
}
Action* FadeTo::clone() const { return FadeTo::create(_duration, _end); }
void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    _start = target ? target->getOpacity() : 255;
}
void FadeTo::update(float t) {
    if (!_target) return;
    // The difference is taken in floats because it may be negative: from 200 to 100 at a quarter
    // of the time gives 175. The result is rounded to the nearest step, so 127.5 becomes 128.
    const float value = static_cast<float>(_start) + (static_cast<float>(_end) - static_cast<float>(_start)) * t;
    _target->setOpacity(static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f))));
}

FadeIn* FadeIn::create(float duration) { return autoreleased(new (std::nothrow) FadeIn(duration)); }
Action* FadeIn::clone() const { return FadeIn::create(_duration); }
FadeOut* FadeOut::create(float duration) { return autoreleased(new (std::nothrow) FadeOut(duration)); }
Action* FadeOut::clone() const { return FadeOut::create(_duration); }

// --- ActionManager ----------------------------------------------------------------------

ActionManager& ActionManager::instance() {
    static ActionManager manager;
    return manager;
}

// The manager retains the action but keeps only a plain pointer to the target, so a node must have
// its actions removed before it is destroyed. The start values are read here, at once, even when
// the entry has to wait in _added.
void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    // An action that is running already would be advanced twice a frame.
    for (const auto* list : {&_entries, &_added})
        for (const Entry& e : *list)
            if (e.action == action && !e.removed) return;
    action->retain();
    action->_stopped = false;
    action->startWithTarget(target);
    Entry entry{target, action, false};
    if (_updating) {
        _added.push_back(entry);
    } else {
        _entries.push_back(entry);
    }
}

void ActionManager::removeAction(Action* action) {
    for (auto* list : {&_entries, &_added}) {
        for (Entry& e : *list) {
            if (e.action == action && !e.removed) {
                // Removal only marks the entry, as update may be walking the list. The stopped
                // flag reaches an action in the middle of its own advance, which then returns
                // without running further steps.
                e.removed = true;
                e.action->_stopped = true;
                _needsCompaction = true;
            }
        }
    }
    if (!_updating) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    bool any = false;
    for (auto* list : {&_entries, &_added}) {
        for (Entry& e : *list) {
            if (e.target == target && !e.removed) {
                e.removed = true;
                e.action->_stopped = true;
                any = true;
            }
        }
    }
    if (!any) return;
    _needsCompaction = true;
    if (!_updating) compact();
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    std::size_t n = 0;
    for (const auto* list : {&_entries, &_added})
        for (const Entry& e : *list)
            if (e.target == target && !e.removed) ++n;
    return n;
}

std::size_t ActionManager::totalActions() const {
    std::size_t n = 0;
    for (const auto* list : {&_entries, &_added})
        for (const Entry& e : *list)
            if (!e.removed) ++n;
    return n;
}

void ActionManager::compact() {
    if (!_needsCompaction) return;
    // Cleared before the releases below, so that a nested call returns early unless it has marked
    // entries of its own.
    _needsCompaction = false;
    // Release after erasing: a release may destroy a node, which comes back here
    // (and then finds the spare list taken, and uses a fresh one).
    std::vector<Action*> dropped;
    dropped.swap(_droppedSpare);
    auto keep = std::remove_if(_entries.begin(), _entries.end(), [&](const Entry& e) {
        // The pointer is collected inside the predicate because remove_if overwrites the removed
        // entries, after which their actions could no longer be found to release.
        if (e.removed) dropped.push_back(e.action);
        return e.removed;
    });
    _entries.erase(keep, _entries.end());
    for (Action* a : dropped) a->release();
    dropped.clear();
    // The emptied buffer is kept for the next call, which saves an allocation; after a nested call
    // the larger of the two is kept.
    if (dropped.capacity() > _droppedSpare.capacity()) _droppedSpare.swap(dropped);
}

void ActionManager::update(float dt) {
    _updating = true;
    // Entries appended during the loop wait in _added, so indices stay valid.
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        // Actions of a node that is not running stay in the list without advancing and go on from
        // the same point later.
        if (e.removed || !e.target->isRunning()) continue;
        Node* target = e.target;
        Action* action = e.action;
        // A callback may drop the last other reference to the node or the action, so both are held
        // until the step is over.
        target->retain();
        action->retain();
        const float left = action->advance(dt);
        // The entry may have been removed meanwhile (stopAllActions from a callback).
        if (left >= 0.0f && !_entries[i].removed && _entries[i].action == action) {
            _entries[i].removed = true;
            _needsCompaction = true;
        }
        action->release();
        target->release();
    }
    // Cleared only after the last release of the loop, so removals that a dying node asks for are
    // still just marked. Entries added and removed within the same update are moved over with
    // their mark, and compact then releases them.
    _updating = false;
    for (const Entry& e : _added) _entries.push_back(e);
    _added.clear();
    compact();
}

void ActionManager::removeAll() {
    std::vector<Entry> all;
    // Both lists are emptied before any release, so a node destroyed by one finds nothing here to
    // remove. Entries already marked as removed still hold their retain and are released too.
    all.swap(_entries);
    for (const Entry& e : _added) all.push_back(e);
    _added.clear();
    for (const Entry& e : all) e.action->release();
}

}  // namespace engine
