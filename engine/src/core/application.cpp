#include "engine/application.h"

#include <algorithm>
#include <functional>

namespace engine {

namespace {
Application* g_application = nullptr;
View::Factory g_viewFactory;
SurfaceAttributes g_surface;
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

void View::setFactory(Factory factory) { g_viewFactory = std::move(factory); }

std::unique_ptr<View> View::create(const std::string& title) {
    if (g_viewFactory) return g_viewFactory(title);
    // Headless: a phone-sized frame that draws nothing.
    return std::make_unique<HeadlessView>(Size(720, 1280));
}

Viewport Viewport::fillAndCrop(Size frameSize, Size designSize, float contentScale) {
    Viewport v;
    v.contentScale = contentScale;
    if (frameSize.width <= 0 || frameSize.height <= 0 || designSize.width <= 0 || designSize.height <= 0) {
        v.frameSize = designSize;
        v.visibleSize = designSize;
        return v;
    }
    // One factor for both directions, covering the frame; the overhang is cut equally.
    v.frameSize = frameSize;
    v.scale = std::max(frameSize.width / designSize.width, frameSize.height / designSize.height);
    v.visibleSize = Size(frameSize.width / v.scale, frameSize.height / v.scale);
    v.visibleOrigin =
        Vec2((designSize.width - v.visibleSize.width) * 0.5f, (designSize.height - v.visibleSize.height) * 0.5f);
    return v;
}

void View::setSurfaceAttributes(const SurfaceAttributes& attributes) { g_surface = attributes; }
SurfaceAttributes View::getSurfaceAttributes() { return g_surface; }

}  // namespace engine
