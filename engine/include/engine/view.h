#pragma once
// The drawing view: a window on the desktop, a memory surface offscreen, or
// nothing at all headless.

#include <functional>
#include <memory>
#include <string>

#include "engine/math.h"

namespace engine {

class Renderer;

/// The design size of an application that names none: a portrait phone's shape.
inline constexpr Size kDefaultDesignSize{360.0f, 640.0f};
/// A phone's screen in pixels: the frame of a view that shows on no screen
/// (headless), and the display of one that tells nothing of its size.
inline constexpr Size kPhoneScreenPixels{720.0f, 1280.0f};

/// How the design area is fitted to a frame of another shape.
enum class ResolutionPolicy {
    /// One factor, max(frame w / design w, frame h / design h): the design area
    /// covers the frame and what overhangs on the longer side is cut equally.
    FILL_AND_CROP,
    /// Fill-and-crop on frames of the tall shape (`DesignFit::tallBelow`) or
    /// wider; on a taller frame the factor is frame w / design w, so the whole
    /// design width stays on the screen and the view reaches equally further
    /// up and down, beyond the design area, by at most the reach (what the
    /// scenery covers there). A frame taller still is scaled so that the reach
    /// holds and its sides are cut. A portrait game on a 20:9 phone would
    /// otherwise lose a fifth of its width (dialogs cut at both ends) for nothing.
    FILL_AND_CROP_KEEP_WIDTH,
};

/// How the design area sits in a frame: the policy and, under
/// FILL_AND_CROP_KEEP_WIDTH, which frames count as tall and how far the view
/// may reach past the design area's top and past its bottom.
struct DesignFit {
    ResolutionPolicy policy = ResolutionPolicy::FILL_AND_CROP;
    /// Frame width : height under which a frame is tall (keeps the width);
    /// 0 takes the design's own shape.
    float tallBelow = 0.0f;
    /// Design points, above and below alike.
    float reach = 0.0f;
    /// Width : height above which a frame is wide: the design is fitted into
    /// a centred column of this shape, the full height of the frame, and the
    /// rest of the frame is surround. 0: no column (the design fills and crops).
    float columnShape = 0.0f;
};

/// How design points map to the view's pixels: `visibleOrigin` and
/// `visibleSize` (design points) are the part of the design plane that is
/// shown, which under FILL_AND_CROP_KEEP_WIDTH may reach beyond the design
/// area above and below; it is drawn `scale` pixels a point into `area`, a
/// rectangle of the frame. Mostly the area is the whole frame; it is smaller
/// where the game stands in a column on a wide frame, or where a scene keeps
/// the shape it was built for on a frame that has changed (see
/// SceneController::getViewport). The rest of the frame is surround: nothing
/// of the game is drawn there.
struct Viewport {
    Size frameSize;        ///< pixels
    float scale = 1.0f;    ///< pixels per design point
    Vec2 visibleOrigin;
    Size visibleSize;
    /// Pixels of the frame, top-left origin, y down: where the visible part is drawn.
    Rect area;
    float contentScale = 1.0f;  ///< texture pixels per design point of the chosen set

    /// The viewport of a frame (pixels) for a design size and fit. Without a
    /// frame the design area maps one to one.
    static Viewport fit(DesignFit fit, Size frameSize, Size designSize, float contentScale);
    static Viewport fillAndCrop(Size frameSize, Size designSize, float contentScale) {
        return fit(DesignFit{}, frameSize, designSize, contentScale);
    }
    /// The viewport that shows exactly `visible` (design points), as large as
    /// fits the frame whole, centred, with surround on the two sides it does
    /// not reach (a scene built for another shape of frame).
    static Viewport showing(const Rect& visible, Size frameSize, float contentScale);

    /// Whether the frame has surround (the area is not all of it).
    bool hasSurround() const {
        return area.origin.x > 0.0f || area.origin.y > 0.0f || area.size.width < frameSize.width ||
               area.size.height < frameSize.height;
    }
    /// Whether a pixel (top-left origin, y down) lies in the area.
    bool inArea(Vec2 px) const {
        return px.x >= area.minX() && px.x < area.maxX() && px.y >= area.minY() && px.y < area.maxY();
    }

    /// Design point -> pixel, origin at the top-left of the view, y down.
    Vec2 designToPixel(Vec2 p) const {
        return {area.origin.x + (p.x - visibleOrigin.x) * scale,
                area.origin.y + area.size.height - (p.y - visibleOrigin.y) * scale};
    }
    /// Pixel (top-left origin, y down) -> design point.
    Vec2 pixelToDesign(Vec2 px) const {
        return {(px.x - area.origin.x) / scale + visibleOrigin.x,
                (area.origin.y + area.size.height - px.y) / scale + visibleOrigin.y};
    }
};

/// Bits per component of the drawing surface.
struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class View {
public:
    virtual ~View() = default;
    /// Device pixels.
    virtual Size getFrameSize() const = 0;
    /// Null for a view that does not draw.
    virtual Renderer* getRenderer() { return nullptr; }
    /// Called around the drawing of each frame.
    virtual void beginFrame(const Viewport&) {}
    virtual void endFrame() {}
    /// Whether the platform asked to quit (window closed, Escape).
    virtual bool shouldClose() const { return false; }

    /// Makes the view that the launch asks for when the platform has none yet
    /// (the desktop front end installs a factory that opens a window).
    using Factory = std::function<std::unique_ptr<View>(const std::string& title)>;
    static void setFactory(Factory factory);
    static std::unique_ptr<View> create(const std::string& title);

    static void setSurfaceAttributes(const SurfaceAttributes& attributes);
    static SurfaceAttributes getSurfaceAttributes();
};

/// A view without drawing, of a given frame size.
class HeadlessView : public View {
public:
    explicit HeadlessView(Size frameSize) : _frameSize(frameSize) {}
    Size getFrameSize() const override { return _frameSize; }
    void setFrameSize(Size size) { _frameSize = size; }

private:
    Size _frameSize;
};

}  // namespace engine
