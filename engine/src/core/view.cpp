#include "engine/view.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace engine {

namespace {
View::Factory g_viewFactory;
SurfaceAttributes g_surface;
}  // namespace

void View::setFactory(Factory factory) { g_viewFactory = std::move(factory); }

std::unique_ptr<View> View::create(const std::string& title) {
    if (g_viewFactory) return g_viewFactory(title);
    // Headless: a phone-sized frame that draws nothing.
    return std::make_unique<HeadlessView>(kPhoneScreenPixels);
}

Viewport Viewport::fit(DesignFit fit, Size frameSize, Size designSize, float contentScale) {
    Viewport v;
    v.contentScale = contentScale;
    if (frameSize.width <= 0 || frameSize.height <= 0 || designSize.width <= 0 || designSize.height <= 0) {
        v.frameSize = designSize;
        v.visibleSize = designSize;
        v.area = Rect(Vec2(), designSize);
        return v;
    }
    v.frameSize = frameSize;
    v.area = Rect(Vec2(), frameSize);
    // A wide frame gives the game a centred column of its shape. A frame
    // that is the column's shape but for rounding (a page's canvas laid out
    // at that shape in CSS pixels, then taken at the device's) is no wider:
    // a pixel of slack.
    if (fit.columnShape > 0.0f && frameSize.width > frameSize.height * fit.columnShape + 1.0f) {
        const float column = std::round(frameSize.height * fit.columnShape);
        v.area = Rect(std::round((frameSize.width - column) * 0.5f), 0.0f, column, frameSize.height);
    }
    const Size area = v.area.size;
    // One factor for both directions, the larger of "the width fills the area"
    // and "the height fills it": the overhang is cut equally. Keeping the width
    // on a tall area, the height that has to fill it is the design's plus the
    // reach above and below, so it shows the whole width and more sky and
    // earth, until it is taller than that.
    const float tallBelow = fit.tallBelow > 0.0f ? fit.tallBelow : designSize.width / designSize.height;
    const bool keepWidth = fit.policy == ResolutionPolicy::FILL_AND_CROP_KEEP_WIDTH &&
                           area.width < area.height * tallBelow;
    const float reach = keepWidth ? std::max(fit.reach, 0.0f) : 0.0f;
    const float byWidth = area.width / designSize.width;
    const float byHeight = area.height / (designSize.height + 2.0f * reach);
    v.scale = std::max(byWidth, byHeight);
    v.visibleSize = Size(area.width / v.scale, area.height / v.scale);
    v.visibleOrigin =
        Vec2((designSize.width - v.visibleSize.width) * 0.5f, (designSize.height - v.visibleSize.height) * 0.5f);
    return v;
}

Viewport Viewport::showing(const Rect& visible, Size frameSize, float contentScale) {
    Viewport v;
    v.contentScale = contentScale;
    v.visibleOrigin = visible.origin;
    v.visibleSize = visible.size;
    if (frameSize.width <= 0 || frameSize.height <= 0 || visible.size.width <= 0 || visible.size.height <= 0) {
        v.frameSize = visible.size;
        v.area = Rect(Vec2(), visible.size);
        return v;
    }
    v.frameSize = frameSize;
    v.scale = std::min(frameSize.width / visible.size.width, frameSize.height / visible.size.height);
    // Whole pixels for the area's edges, so that the surround meets the
    // picture on a line of pixels; the side that fills the frame fills it.
    const float w = std::min(frameSize.width, std::round(visible.size.width * v.scale));
    const float h = std::min(frameSize.height, std::round(visible.size.height * v.scale));
    v.area = Rect(std::round((frameSize.width - w) * 0.5f), std::round((frameSize.height - h) * 0.5f), w, h);
    return v;
}

void View::setSurfaceAttributes(const SurfaceAttributes& attributes) { g_surface = attributes; }
SurfaceAttributes View::getSurfaceAttributes() { return g_surface; }

}  // namespace engine
