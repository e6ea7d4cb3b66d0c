#pragma once
// The application base: the hooks a platform calls.

#include "engine/view.h"

namespace engine {

class Application {
public:
    /// Registers this object as the process-wide application.
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* getInstance();

    /// Before the drawing surface is made: fill in the bit depths wanted.
    virtual void onSurfaceAttributes(SurfaceAttributes& attributes);
    /// Once, when the engine is ready; false stops the start-up.
    virtual bool onLaunch() = 0;
    /// The app leaves the foreground.
    virtual void onBackground() = 0;
    /// The app comes back.
    virtual void onForeground() = 0;

    /// What a platform does at start: surface attributes, then launch.
    /// Returns false when the launch failed.
    bool start();
};

}  // namespace engine
