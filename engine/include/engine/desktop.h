#pragma once
// Helpers of the SDL front end for the tools and the tests: offscreen
// pictures, and the geometry of a window and its input. Starting the engine
// on a platform is engine/platform.h. No SDL header leaks through here.

#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/view.h"

namespace engine {

class Application;
class Node;

namespace desktop {

/// The window size, in screen coordinates, for a desktop whose usable area is
/// `usable`: the shape of the design size `design` (points), about 80% of the
/// usable height, never larger than the usable area.
Size chooseWindowSize(Size usable, Size design);

/// A point in window coordinates (what mouse events report) in design points:
/// window coordinates -> output pixels (they differ on high-DPI screens) ->
/// the viewport's mapping.
Vec2 windowToDesign(Vec2 windowPoint, Size windowSize, const Viewport& viewport);
/// The same point in output pixels of the frame.
Vec2 windowToPixel(Vec2 windowPoint, Size windowSize, const Viewport& viewport);

/// Where a key press taps: a design point inside the visible area that no
/// widget of `root` that takes touches covers (the bottom middle when it
/// is free, else the first free one of a few other candidates).
Vec2 findFreeTapPoint(const Node* root, const Viewport& viewport);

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


/// Tools: a recording of the sound effects as the mixer plays them. It opens
/// the mixer on SDL's disk audio driver, which writes the mix to `path` as raw
/// interleaved 32-bit floats (stereo, at mixRate()), and makes it the sound
/// effects' backend until it ends. The driver writes about four times faster
/// than real time; a tool keeps its frames in step with waitForMix.
class SoundRecording {
public:
    /// Null with `error` set when SDL's audio or the disk driver do not start
    /// (then the effects stay silent).
    static std::unique_ptr<SoundRecording> start(const std::string& path, std::string& error);
    /// Closes the mixer, which completes the file; the silent backend again.
    ~SoundRecording();
    SoundRecording(const SoundRecording&) = delete;
    SoundRecording& operator=(const SoundRecording&) = delete;

    /// Blocks until the mix has reached `seconds` of sound (or has not moved for two seconds).
    void waitForMix(double seconds) const;
    double mixedSeconds() const;
    int mixRate() const;

private:
    SoundRecording() = default;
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
