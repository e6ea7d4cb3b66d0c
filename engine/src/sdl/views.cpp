// The two drawing views on SDL: the window (or a page's canvas) and the memory surface.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include <SDL_image.h>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/offscreen.h"
#include "engine/scene_controller.h"
#include "sdl_renderer.h"
#include "text.h"
#include "window_view.h"

namespace engine {

namespace sdl {

namespace {

/// True when SDL_VIDEODRIVER (a comma-separated list, or the same hint set in
/// code) names `driver`.
bool videoDriverNamed(const char* driver) {
    const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!named || !driver) return false;
    const std::string list = named;
    std::size_t from = 0;
    while (from <= list.size()) {
        // Clamping npos to the length matters: npos + 1 would wrap to 0 and the loop would start
        // over. For "x11,dummy" the items end at 3 and 9, and from = 10 then stops the loop.
        const std::size_t comma = std::min(list.find(',', from), list.size());
        if (SDL_strcasecmp(list.substr(from, comma - from).c_str(), driver) == 0) return true;
        from = comma + 1;
    }
    return false;
}

}  // namespace

bool ensureVideo() {
    // SDL counts subsystem starts, so starting video again here would call for one more matching
    // quit.
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("window", std::string("no display found: ") + SDL_GetError());
        return false;
    }
    // With no display that answers, SDL falls back to drivers that show
    // nothing: a game would run unseen for ever. Those only when asked for.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool showsNothing =
        driver && (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
    if (showsNothing && !videoDriverNamed(driver)) {
        // Video has to be stopped again, or the SDL_WasInit test above would accept the unseen
        // driver on the next call.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        logError("window", "no display found (none at DISPLAY or WAYLAND_DISPLAY); to run without one, "
                           "set SDL_VIDEODRIVER=offscreen");
        return false;
    }
    return true;
}

// Prefers the area that the desktop leaves free of bars and docks, then the whole first display,
// then a fixed phone size. Video must have been started for the first two to answer.
Size usableDisplaySize() {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        if (SDL_GetDisplayBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return kPhoneScreenPixels;
    }
    return Size(static_cast<float>(usable.w), static_cast<float>(usable.h));
}

std::unique_ptr<WindowView> WindowView::open(const std::string& title, const std::function<Size()>& chooseSize,
                                             Uint32 extraFlags) {
    if (!ensureVideo()) return nullptr;
    // The result is not needed: a failure is logged there, and the window opens all the same.
    ensureTextReady();

    // Asked only now that video runs, so the callback may look at the display, as
    // usableDisplaySize() does.
    const Size size = chooseSize();
    // Fractions are cut off, and a size of zero or less becomes 1.
    const int w = std::max(1, static_cast<int>(size.width));
    const int h = std::max(1, static_cast<int>(size.height));

    // The bit depths the application asked for; they matter to an OpenGL renderer only.
    const SurfaceAttributes a = View::getSurfaceAttributes();
    // SDL reads these attributes when it creates a window, so they have to be set before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);

    const Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI | extraFlags;
    const int x = SDL_WINDOWPOS_CENTERED_DISPLAY(0);
    const int y = SDL_WINDOWPOS_CENTERED_DISPLAY(0);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
    if (!window) {
        // Some displays have no visual with the asked bit depths: take the defaults.
        SDL_GL_ResetAttributes();
        window = SDL_CreateWindow(title.c_str(), x, y, w, h, flags);
    }
    if (!window) {
        logError("window", std::string("cannot open the window: ") + SDL_GetError());
        return nullptr;
    }

    // From here on the view owns the window, and later its renderer, so an early return releases
    // what has been made so far.
    std::unique_ptr<WindowView> view(new WindowView());
    view->_window = window;
    view->_sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!view->_sdlRenderer) {
        // The software fallback is requested without vsync, so it is a working picture that counts
        // here, not the pacing.
        view->_sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!view->_sdlRenderer) {
        logError("window", std::string("cannot make a renderer for the window: ") + SDL_GetError());
        return nullptr;  // the destructor closes the window
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(view->_sdlRenderer, &info);
    // Read back from the renderer, since what SDL gives may differ from the flags asked for; the
    // view must report what it really has.
    view->_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    view->_software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    view->_renderer = std::make_unique<SdlRenderer>(view->_sdlRenderer);
    const Size pixels = view->getFrameSize();
    logDebug("window", "\"" + title + "\" " + std::to_string(w) + "x" + std::to_string(h) + " (" +
                           std::to_string(static_cast<int>(pixels.width)) + "x" +
                           std::to_string(static_cast<int>(pixels.height)) + " pixels), renderer " +
                           view->rendererName() + (view->_vsync ? " with vsync" : ", paced by the loop"));
    return view;
}

// Goes from the inside out: textures belong to the SDL renderer and the renderer to the window, so
// each is released before its owner. The null checks cover a view that open() gave up on half way.
WindowView::~WindowView() {
    if (_renderer) _renderer->releaseTextures();
    _renderer.reset();
    if (_sdlRenderer) SDL_DestroyRenderer(_sdlRenderer);
    if (_window) SDL_DestroyWindow(_window);
}

// In pixels, which on a high-density display are more than the window's own units: a 720 x 1280
// window at density 2 gives 1440 x 2560. If the renderer cannot tell, the window size stands in.
Size WindowView::getFrameSize() const {
    int w = 0, h = 0;
    if (_sdlRenderer && SDL_GetRendererOutputSize(_sdlRenderer, &w, &h) == 0 && w > 0 && h > 0)
        return Size(static_cast<float>(w), static_cast<float>(h));
    return windowSize();
}

Size WindowView::windowSize() const {
    int w = 0, h = 0;
    if (_window) SDL_GetWindowSize(_window, &w, &h);
    return Size(static_cast<float>(w), static_cast<float>(h));
}

std::string WindowView::rendererName() const {
    SDL_RendererInfo info{};
    if (!_sdlRenderer || SDL_GetRendererInfo(_sdlRenderer, &info) != 0 || !info.name) return {};
    return info.name;
}

void WindowView::beginFrame(const Viewport& viewport) { _renderer->beginFrame(viewport, Color4B(0, 0, 0, 255)); }

void WindowView::endFrame() {
    // Has to come after the scene has drawn and before the present, or the surround would be
    // missing from the frame shown.
    _renderer->coverSurround(SceneController::instance().getSurroundColor());
    SDL_RenderPresent(_sdlRenderer);
    _renderer->endFrame();
}

}  // namespace sdl

namespace desktop {

// The surface is the memory that the SDL renderer draws into, and drawing works on both, so they
// are made in the order surface, renderer, drawing and released in reverse. A null drawing means
// that construction failed.
struct OffscreenView::Impl {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdl::SdlRenderer> drawing;
    Color4B clear{0, 0, 0, 255};
};

// A failure is logged and leaves drawing null. getRenderer() then returns null, which is how a
// caller finds out, and beginFrame, endFrame and drawFrame do nothing.
OffscreenView::OffscreenView(Size frameSize) : _impl(std::make_unique<Impl>()) {
    sdl::ensureTextReady();
    const int w = std::max(1, static_cast<int>(std::lround(frameSize.width)));
    const int h = std::max(1, static_cast<int>(std::lround(frameSize.height)));
    _impl->surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!_impl->surface) {
        logError("offscreen", std::string("cannot make a ") + std::to_string(w) + "x" + std::to_string(h) +
                                  " surface: " + SDL_GetError());
        return;
    }
    // The software renderer does not own the surface, so the destructor frees it separately, after
    // the renderer.
    _impl->renderer = SDL_CreateSoftwareRenderer(_impl->surface);
    if (!_impl->renderer) {
        logError("offscreen", std::string("cannot make a software renderer: ") + SDL_GetError());
        return;
    }
    // The renderer paints the surface itself: SDL's software triangles are far slower.
    _impl->drawing = std::make_unique<sdl::SdlRenderer>(_impl->renderer, _impl->surface);
}

OffscreenView::~OffscreenView() {
    if (_impl->drawing) _impl->drawing->releaseTextures();
    _impl->drawing.reset();
    if (_impl->renderer) SDL_DestroyRenderer(_impl->renderer);
    if (_impl->surface) SDL_FreeSurface(_impl->surface);
}

Size OffscreenView::getFrameSize() const {
    if (!_impl->surface) return Size();
    return Size(static_cast<float>(_impl->surface->w), static_cast<float>(_impl->surface->h));
}

Renderer* OffscreenView::getRenderer() { return _impl->drawing.get(); }

void OffscreenView::beginFrame(const Viewport& viewport) {
    if (_impl->drawing) _impl->drawing->beginFrame(viewport, _impl->clear);
}

void OffscreenView::endFrame() {
    if (!_impl->drawing) return;
    // Must precede the flush, so that whatever it queues on the SDL renderer reaches the surface
    // in this frame.
    _impl->drawing->coverSurround(SceneController::instance().getSurroundColor());
    // The software renderer queues its commands: run them into the surface now.
    SDL_RenderFlush(_impl->renderer);
    _impl->drawing->endFrame();
}

// Draws one whole frame, begin and end included, so it must not be called between beginFrame and
// endFrame. The viewport is fitted afresh from the controller's design settings and this view's
// own size.
void OffscreenView::drawFrame(Node& root) {
    if (!_impl->drawing) return;
    const SceneController& controller = SceneController::instance();
    beginFrame(Viewport::fit(controller.getDesignFit(), getFrameSize(), controller.getDesignResolutionSize(),
                             controller.getContentScaleFactor()));
    // The root starts with no transform and full opacity.
    root.visit(*_impl->drawing, Affine::identity(), 255, false);
    endFrame();
}

// Takes effect at the next beginFrame.
void OffscreenView::setClearColor(Color4B color) { _impl->clear = color; }

namespace {

/// A write-only SDL stream into a growing buffer: the PNG encoder reports no
/// write errors of its own, so the picture is made in memory first and then
/// written with every error checked.
SDL_RWops* openMemoryWriter(std::vector<unsigned char>& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    // The stream keeps only this pointer, so the vector has to outlive it.
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* ctx) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(ctx->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* ctx, Sint64 offset, int whence) -> Sint64 {
        const auto* bytes = static_cast<std::vector<unsigned char>*>(ctx->hidden.unknown.data1);
        const auto size = static_cast<Sint64>(bytes->size());
        // Writes only append, so the position is always the end. A request that moves nowhere can
        // thus be answered with the size, which also serves callers that just ask for the
        // position; others fail with the -1 that SDL_SetError returns.
        if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return size;
        return SDL_SetError("the PNG buffer only grows");
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ctx, const void* data, size_t size, size_t count) -> size_t {
        auto* out = static_cast<std::vector<unsigned char>*>(ctx->hidden.unknown.data1);
        const auto* p = static_cast<const unsigned char*>(data);
        out->insert(out->end(), p, p + size * count);
        // SDL expects the number of objects written, not of bytes.
        return count;
    };
    rw->close = [](SDL_RWops* ctx) -> int {
        // Frees the stream alone; the buffer stays with the caller, who reads it after the close.
        SDL_FreeRW(ctx);
        return 0;
    };
    return rw;
}

}  // namespace

bool OffscreenView::savePng(const std::string& path) const {
    if (!_impl->surface) {
        logError("offscreen", "no picture to write to " + path);
        return false;
    }
    // Drawing commands may still be queued in the SDL renderer; without the flush the file could
    // lack them.
    if (_impl->renderer) SDL_RenderFlush(_impl->renderer);
    std::vector<unsigned char> png;
    SDL_RWops* memory = openMemoryWriter(png);
    // The last argument makes SDL_image close the stream, so memory must not be used after this
    // call. An empty buffer counts as failure even if the encoder reports success.
    if (!memory || IMG_SavePNG_RW(_impl->surface, memory, 1) != 0 || png.empty()) {
        logError("offscreen", "cannot make the picture for " + path + ": " + IMG_GetError());
        return false;
    }
    // A full disk shows at the write or only when the file is closed: both count.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "wb");
    if (!file) {
        logError("offscreen", "cannot write " + path + ": " + SDL_GetError());
        return false;
    }
    // Cleared so that an old error from elsewhere is not reported as the cause of this one.
    errno = 0;
    // The picture is written as one object of png.size() bytes, so the result is 1 only when all
    // of it went out.
    const bool written = SDL_RWwrite(file, png.data(), png.size(), 1) == 1;
    // Saved before the close, which may change errno. The close's own errno is used only if the
    // write left none, so the first cause is the one reported.
    int why = errno;
    // Runs even after a failed write, since it also releases the stream.
    const bool closed = SDL_RWclose(file) == 0;
    if (why == 0) why = errno;
    if (!written || !closed) {
        logError("offscreen", "cannot write " + path + ": " + (why ? std::strerror(why) : SDL_GetError()));
        return false;
    }
    return true;
}

Color4B OffscreenView::pixelAt(int x, int y) const {
    SDL_Surface* s = _impl->surface;
    // Outside the picture, or without one, the answer is transparent black, which a caller cannot
    // tell from a real pixel of that colour.
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return Color4B(0, 0, 0, 0);
    if (_impl->renderer) SDL_RenderFlush(_impl->renderer);
    // The pitch is in bytes and may be larger than 4 times the width, so rows are stepped by it
    // and pixels within a row by 4.
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    Uint32 pixel = 0;
    // Copied bytewise rather than read through a cast pointer, which avoids alignment and aliasing
    // trouble; SDL_GetRGBA then takes the channels apart by the surface's format.
    SDL_memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
    Uint8 r, g, b, a;
    SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
    return Color4B(r, g, b, a);
}

bool renderFrameOffscreen(Node& root, Size frameSize, const std::string& pngPath) {
    OffscreenView view(frameSize);
    // Checked here because savePng needs only the surface: with a surface but no renderer it would
    // write a picture in which nothing was drawn.
    if (!view.getRenderer()) return false;
    view.drawFrame(root);
    return view.savePng(pngPath);
}

}  // namespace desktop
}  // namespace engine
