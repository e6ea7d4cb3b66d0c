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

Viewport Viewport::fit(DesignFit fit, Size frameSize, Size designSize, float contentScale) {
    Viewport v;
    v.contentScale = contentScale;
    if (frameSize.width <= 0 || frameSize.height <= 0 || designSize.width <= 0 || designSize.height <= 0) {
        v.frameSize = designSize;
        v.visibleSize = designSize;
        return v;
    }
    // One factor for both directions, the larger of "the width fills the frame"
    // and "the height fills it": the overhang is cut equally. Keeping the width
    // on a tall frame, the height that has to fill the frame is the design's
    // plus the reach above and below, so it shows the whole width and more sky
    // and earth, until it is taller than that.
    v.frameSize = frameSize;
    const float tallBelow = fit.tallBelow > 0.0f ? fit.tallBelow : designSize.width / designSize.height;
    const bool keepWidth = fit.policy == ResolutionPolicy::FILL_AND_CROP_KEEP_WIDTH &&
                           frameSize.width < frameSize.height * tallBelow;
    const float reach = keepWidth ? std::max(fit.reach, 0.0f) : 0.0f;
    const float byWidth = frameSize.width / designSize.width;
    const float byHeight = frameSize.height / (designSize.height + 2.0f * reach);
    v.scale = std::max(byWidth, byHeight);
    v.visibleSize = Size(frameSize.width / v.scale, frameSize.height / v.scale);
    v.visibleOrigin =
        Vec2((designSize.width - v.visibleSize.width) * 0.5f, (designSize.height - v.visibleSize.height) * 0.5f);
    return v;
}

void View::setSurfaceAttributes(const SurfaceAttributes& attributes) { g_surface = attributes; }
SurfaceAttributes View::getSurfaceAttributes() { return g_surface; }

}  // namespace engine
