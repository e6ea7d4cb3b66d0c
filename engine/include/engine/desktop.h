#pragma once
// The desktop front end: what main(), the tools and the tests call to run the
// engine on SDL2 - a real window for the game, or offscreen pictures.
// No SDL header leaks through here.

#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/view.h"

namespace engine {

class Application;
class Node;

namespace desktop {

/// Sets the engine up for the desktop: the View factory that opens a window,
/// the platform's preferred locales for Device, the settings folder (the
/// user's preference path for `organisation`/`app`), the font-based text
/// measurer and the SDL_mixer sound backend (the silent one, said once, when
/// there is no audio device). The asset root stays FileUtils' default, the
/// "assets" folder next to the executable. False (with a message) when SDL
/// itself cannot start.
bool installDesktopPlatform(const std::string& organisation, const std::string& app);

/// Starts the application (surface attributes, then its launch hook, which
/// makes the view with View::create and runs the first scene) and runs the
/// frame loop until the window is closed, Escape is pressed or the scene
/// controller is ended. Releases everything (shutdownDesktopPlatform) before
/// returning the process exit code: 0 after a clean quit, 1 when the launch
/// failed or no window could be opened.
int runApplication(Application& app);

/// Installs the text measurer that uses the real fonts (tools and tests that
/// draw offscreen without the whole desktop platform). Safe to call again.
void installTextMeasurer();

/// Releases what the platform holds: the running scene and the view, the
/// sound backend (back to silent), the text measurer, the fonts, and SDL.
void shutdownDesktopPlatform();

/// The window size, in screen coordinates, for a desktop whose usable area is
/// `usable`: portrait 9:16, about 80% of the usable height, never larger than
/// the usable area.
Size chooseWindowSize(Size usable);

/// A point in window coordinates (what mouse events report) in design points:
/// window coordinates -> output pixels (they differ on high-DPI screens) ->
/// the viewport's fill-and-crop mapping.
Vec2 windowToDesign(Vec2 windowPoint, Size windowSize, const Viewport& viewport);

/// Where a key press taps: a design point inside the visible area that no
/// visible, touch-enabled widget of `root` covers (the bottom middle when it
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

    /// Draws one frame of `root` with the fill-and-crop viewport of this
    /// frame size for the scene controller's design size and content scale
    /// (for pictures of nodes outside the running scene).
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
