#pragma once
// The game's window: an SDL2 window (a page's canvas in a browser) with a
// hardware renderer where there is one, else the software one (as under Xvfb).

#include <functional>
#include <memory>
#include <string>

#include <SDL.h>

#include "engine/view.h"
#include "sdl_renderer.h"

namespace engine::sdl {

class WindowView final : public View {
public:
    /// Opens the window at the size `chooseSize` gives once the video system
    /// is up (screen coordinates); null (with a message) when there is no display.
    static std::unique_ptr<WindowView> open(const std::string& title, const std::function<Size()>& chooseSize,
                                            Uint32 extraFlags = 0);
    ~WindowView() override;
    WindowView(const WindowView&) = delete;
    WindowView& operator=(const WindowView&) = delete;

    /// Output pixels of the renderer (more than the window size on high-DPI screens).
    Size getFrameSize() const override;
    Renderer* getRenderer() override { return _renderer.get(); }
    void beginFrame(const Viewport& viewport) override;
    void endFrame() override;
    bool shouldClose() const override { return _closeRequested; }
    void requestClose() { _closeRequested = true; }

    SDL_Window* window() const { return _window; }
    SDL_Renderer* sdlRenderer() const { return _sdlRenderer; }
    /// Screen coordinates, what mouse events use.
    Size windowSize() const;
    bool hasVsync() const { return _vsync; }
    bool isSoftware() const { return _software; }
    std::string rendererName() const;

private:
    WindowView() = default;

    SDL_Window* _window = nullptr;
    SDL_Renderer* _sdlRenderer = nullptr;
    std::unique_ptr<SdlRenderer> _renderer;
    bool _closeRequested = false;
    bool _vsync = false;
    bool _software = false;
};

/// SDL's video subsystem on (once); false with a message when there is no display.
bool ensureVideo();
/// The usable area of the first display in screen coordinates (kPhoneScreenPixels when it tells nothing).
Size usableDisplaySize();

}  // namespace engine::sdl
