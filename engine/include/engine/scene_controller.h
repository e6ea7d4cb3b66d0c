#pragma once
// The scene controller: the view, the design resolution, the running scene,
// the frame loop and the order of work in a frame.
//
// One frame, `step(dt)`: deliver queued input, run the per-frame callbacks and
// then the animations, step the physics world of the shown scene (contacts are
// reported during the step), draw, drain the release pool.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/view.h"

namespace engine {

class Node;
class Scene;
class TransitionFade;

class SceneController {
public:
    static SceneController& instance();

    // --- view and resolution -----------------------------------------------
    View* getView() const { return _view.get(); }
    void setView(std::unique_ptr<View> view);
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return _designSize; }
    /// The design size before the application sets one and after reset(): the
    /// platform's (its config's), handed in when it is installed. Sets the
    /// design size too; sizes without area are ignored.
    void setDefaultDesignSize(Size size);
    /// Under FILL_AND_CROP_KEEP_WIDTH: frames narrower than `tallBelow`
    /// (width : height; 0 is the design's shape) keep the whole width and may
    /// reach `reach` design points past the design area's top and bottom.
    void setTallFrames(float tallBelow, float reach) {
        _fit.tallBelow = tallBelow;
        _fit.reach = reach;
    }
    /// Frames wider than `shape` (width : height; 0: none) show the game in a
    /// centred column of that shape, the full height of the frame, with the
    /// surround colour beside it.
    void setColumnShape(float shape) { _fit.columnShape = shape; }
    DesignFit getDesignFit() const { return _fit; }
    /// What the frame shows outside the game's area (beside a column, or
    /// around a scene built for another shape of frame).
    void setSurroundColor(Color4B color) { _surround = color; }
    Color4B getSurroundColor() const { return _surround; }
    /// The view's size in device pixels; (0, 0) without a view.
    Size getFrameSize() const;
    /// The part of the design plane that the frame shows as it is now: what
    /// a scene made now is built for (Scene::getBuiltForArea).
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    /// How the shown scene is drawn and where touches land in it now. A scene
    /// goes on showing the part of the design plane it was built for: its
    /// corners, backdrops and heads-up display were placed by that part. When
    /// the frame has changed shape since (a phone turned, a window resized,
    /// a browser's bars shown), that part is fitted whole into the frame,
    /// centred, with surround where it does not reach; the next scene takes
    /// the new shape. Otherwise this is the frame's own fit.
    Viewport getViewport() const;
    /// The frame's own fit, whatever the shown scene was built for.
    Viewport getFrameViewport() const;
    /// Texture pixels per design point of the chosen resource set.
    void setContentScaleFactor(float scale) { _contentScale = scale; }
    float getContentScaleFactor() const { return _contentScale; }

    // --- frame loop ---------------------------------------------------------
    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    void setDisplayStats(bool on) { _displayStats = on; }
    bool isDisplayStats() const { return _displayStats; }
    /// Stops and restarts the frame loop (the platform stops calling step while stopped).
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }

    // --- scenes -------------------------------------------------------------
    /// The first scene; it enters at once.
    void runWithScene(Scene* scene);
    /// Takes effect at the start of the next frame. A transition runs until it is done.
    void replaceScene(Scene* scene);
    /// The running scene (a transition while one runs).
    Scene* getRunningScene() const { return _running; }
    /// The scene shown now: the running scene, or the side of a transition that shows.
    Scene* getShownScene() const;
    /// Exits and releases the running scene; the frame loop ends (platforms quit).
    /// Called from inside a frame, it takes effect once the frame is done.
    void end();
    bool isEnded() const { return _ended; }
    /// Stops the game because it cannot go on (a level whose pictures are
    /// broken or missing): logs `message` as an error, keeps it, and ends as
    /// end() does; nothing runs on behind an empty screen. The platform says
    /// it: the desktop exits with 1, a page shows it in place of the game.
    /// The first failure is the one kept; a failed controller starts no
    /// scene again until reset() or forgetFailure().
    void fail(const std::string& message);
    /// The message of the failure that stopped the game; empty when none did.
    const std::string& getFailure() const { return _failure; }
    /// For the platform once it has reported the failure and shut down: the
    /// next run in the process starts afresh.
    void forgetFailure() { _failure.clear(); }

    /// One frame of `dt` seconds; without `drawFrame` nothing is drawn (a
    /// replay running several frames per display frame draws only the last).
    void step(float dt, bool drawFrame = true);
    /// Draws the shown scene as it is, without a step (a frozen game shown
    /// again, or after the frame changed while frames are stopped).
    void drawStill();
    /// A node drawn over the scene in every drawn frame, in design points (the
    /// platform's own notes to the player); null for none. Retained while set.
    void setOverlay(Node* overlay);
    Node* getOverlay() const { return _overlay; }
    std::uint64_t getFrameCount() const { return _frames; }
    /// Input handlers queued for the next frame's input phase (platforms call it
    /// from their event loop; tests may call the dispatcher directly).
    void queueInput(std::function<void()> input);

    /// Back to a fresh state: ends the running scene, drops queued input, drains
    /// the pool, and resets resolution, scale and interval (tests and tools).
    /// The surround colour and the default design size stay: they are the
    /// platform's, set when it is installed.
    void reset();

private:
    SceneController() = default;
    void setNextScene();
    void draw();

    std::unique_ptr<View> _view;
    Size _designSize = kDefaultDesignSize;
    Size _defaultDesignSize = kDefaultDesignSize;
    DesignFit _fit;
    Color4B _surround{0, 0, 0, 255};
    Node* _overlay = nullptr;  // retained
    float _contentScale = 1.0f;
    double _animationInterval = 1.0 / 60.0;
    bool _displayStats = false;
    bool _animating = true;
    bool _ended = false;
    bool _stepping = false;
    bool _endRequested = false;
    std::string _failure;
    Scene* _running = nullptr;  // retained
    Scene* _next = nullptr;     // retained
    std::uint64_t _frames = 0;
    std::vector<std::function<void()>> _input;
    std::vector<std::function<void()>> _inputNow;
};

/// Runs `update(dt)` of the nodes that asked for it, in the order they asked.
class Scheduler {
public:
    static Scheduler& instance();
    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);
    /// Calls update on every scheduled node that is running.
    void update(float dt);
    std::size_t scheduledCount() const;
    void removeAll();

private:
    std::vector<Node*> _nodes;  // not retained; nodes unschedule themselves when destroyed
    std::vector<Node*> _snapshot;   // this frame's callers; unscheduled ones are nulled
    std::vector<Node*> _heldSpare;  // references taken for the frame, released after it
    bool _updating = false;
};

}  // namespace engine
