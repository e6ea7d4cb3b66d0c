/*
 * Keeps a pointer to the most recently constructed Application and runs its start-up: attributes
 * are read from View, offered to the onSurfaceAttributes hook, written back, and only then does
 * onLaunch run.
 */
#include "engine/application.h"

#include "engine/view.h"

namespace engine {

namespace {
Application* g_application = nullptr;
}  // namespace

Application::Application() { g_application = this; }

Application::~Application() {
    if (g_application == this) g_application = nullptr;
}

Application* Application::getInstance() { return g_application; }

void Application::onSurfaceAttributes(SurfaceAttributes&) {}

bool Application::start() {
    SurfaceAttributes attributes = View::getSurfaceAttributes();
    onSurfaceAttributes(attributes);
    View::setSurfaceAttributes(attributes);
    return onLaunch();
}

}  // namespace engine
