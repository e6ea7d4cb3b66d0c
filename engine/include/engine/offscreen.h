#pragma once
// Pictures offscreen, for the tools and the tests: a view that draws into a
// memory surface with the window's renderer, and PNG files of it. Needs no
// display; no SDL header leaks through here.

#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/view.h"

namespace engine {

class Node;

namespace desktop {

/// A view that draws into a memory surface of a given frame size, with the
/// same renderer as the window. Needs no display.
class OffscreenView : public View {
public:
    /// `frameSize` in pixels (whole numbers, at least 1 x 1).
    explicit OffscreenView(Size frameSize);
    ~OffscreenView() override;
    OffscreenView(const OffscreenView&) = delete;
    OffscreenView& operator=(const OffscreenView&) = delete;

    Size getFrameSize() const override;
    Renderer* getRenderer() override;
    void beginFrame(const Viewport& viewport) override;
    void endFrame() override;

    /// Draws one frame of `root` with the viewport of this frame size for the
    /// scene controller's design size, policy and content scale (for pictures
    /// of nodes outside the running scene).
    void drawFrame(Node& root);

    /// Writes the last frame as a PNG file; false (with a message) when it cannot.
    bool savePng(const std::string& path) const;
    /// The pixel at (x, y), y from the top; transparent black outside the frame.
    Color4B pixelAt(int x, int y) const;
    /// Changes the colour that beginFrame clears to (opaque black by default).
    void setClearColor(Color4B color);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

/// Draws `root` once offscreen at `frameSize` pixels (the scene controller's
/// design size and content scale) and writes it as a PNG; false (with a
/// message) when it cannot. For the running scene with its transition, set
/// an OffscreenView as the controller's view and step instead.
bool renderFrameOffscreen(Node& root, Size frameSize, const std::string& pngPath);

}  // namespace desktop
}  // namespace engine
