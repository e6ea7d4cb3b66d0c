// The web loop: the page's canvas as the window, one callback per animation
// frame (never a blocking wait), the page hidden as background and shown
// again through the return gate, touches beside the canvas handed in by the
// page, and nothing that quits: a page is closed by its browser.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/await_files.h"
#include "engine/fonts.h"
#include "engine/log.h"
#include "engine/probes.h"
#include "engine/scene_controller.h"
#include "engine/window_input.h"
#include "input.h"
#include "platform_backend.h"
#include "frame_work.h"
#include "return_gate.h"
#include "system.h"
#include "web.h"
#include "window_view.h"

EM_JS(void, engine_page_call, (const char* name, const char* text), {
    // The loader's hooks: pageNotice (a note over the game), pageStarted
    // (the first frame is coming). What the player reads is the page's, in
    // the player's language: the back end names it by its key in the page's
    // table of texts.
    var f = Module[UTF8ToString(name)];
    if (f) f(text ? UTF8ToString(text) : "");
});
EM_JS(void, engine_page_fail, (const char* key, const char* detail), {
    // A message instead of the game: the page's text of `key`, and what went
    // wrong (a file's name and the fault) in the small line under it.
    if (Module.pageFail) Module.pageFail(UTF8ToString(key), UTF8ToString(detail));
});
// A string from the page, in memory the program frees.
EM_JS(char*, engine_page_parameters, (), {
    // key, value, key, value... separated by U+0001
    var p = Module.pageParameters || {};
    var out = "";
    for (var k in p) out += k + String.fromCharCode(1) + String(p[k]) + String.fromCharCode(1);
    return allocateUTF8(out);
});

namespace engine::platform {

namespace backend {

namespace {

struct Page {
    explicit Page(Application& application)
        : app(&application), gate(clock, application, input, ReturnGate::hintText()) {
        gate.onGoingOn([] { web::pauseSound(false); });
    }
    Application* app;
    sdl::WindowView* window = nullptr;
    sdl::InputRouter input;
    FrameClock clock;
    ReturnGate gate;
    bool launched = false;
    bool announced = false;  // the loader has heard that the first frame is drawn
    Size frameSize;  // pixels, at the last animation frame
    FrameWork work;
};
Page* g_page = nullptr;

/// The canvas size in CSS pixels (the page lays it out to fill the viewport).
Size canvasCssSize() {
    double w = 0, h = 0;
    if (emscripten_get_element_css_size("#canvas", &w, &h) != EMSCRIPTEN_RESULT_SUCCESS || w <= 0 || h <= 0) {
        w = 360;
        h = 640;
    }
    return Size(static_cast<float>(w), static_cast<float>(h));
}

/// Stops the game: `message` for the console; on the page the text of
/// `pageText` (a key of its table of texts) over `detail`.
void fail(const std::string& message, const char* pageText, const std::string& detail = {}) {
    logError("web", message);
    engine_page_fail(pageText, detail.c_str());
    emscripten_cancel_main_loop();
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!g_page || !g_page->launched) return EM_FALSE;
    if (e->hidden) {
        g_page->gate.away();
        web::pauseSound(true);
    } else {
        // Still frozen: the sound and the frames go on with the first touch.
        g_page->gate.back();
    }
    return EM_FALSE;
}

bool launch(Page& page) {
    switch (settleDataFolder()) {
        case DataState::PENDING: return false;  // the stored settings are still on their way: next frame
        case DataState::REFUSED: engine_page_call("pageNotice", "settings-not-kept"); break;
        case DataState::READY: break;
    }
    page.launched = true;
    SceneController& controller = SceneController::instance();
    if (!page.app->start()) {
        const std::string& why = controller.getFailure();
        fail(why.empty() ? std::string("the game did not launch (see the messages above)") : why, "launch-failed",
             why);
        return false;
    }
    page.window = dynamic_cast<sdl::WindowView*>(controller.getView());
    if (!page.window) {
        fail("the game made no canvas to draw in", "launch-failed");
        return false;
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    // For benchmarks: the program's work per frame since the last question,
    // and the size of its memory.
    setProbe("frame_work", [] { return g_page->work.report(); });
    setProbe("memory", [] {
        return "{\"wasm_bytes\": " + std::to_string(__builtin_wasm_memory_size(0) * 65536ull) + "}";
    });
    return true;
}

/// Without WebGL, SDL's software renderer draws one pixel per CSS pixel into
/// the canvas's top-left corner; a canvas of that many pixels, stretched
/// by the page to the whole viewport, shows the whole picture.
void fitSoftwareCanvas(const sdl::WindowView& window) {
    if (!window.isSoftware()) return;
    const Size size = window.windowSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size("#canvas", &cw, &ch);
    if ((cw != w || ch != h) && w > 0 && h > 0) emscripten_set_canvas_element_size("#canvas", w, h);
}

void frame() {
    Page& page = *g_page;
    if (!page.launched && !launch(page)) return;
    if (!page.window) return;
    const double started = emscripten_get_now();
    fitSoftwareCanvas(*page.window);
    SceneController& controller = SceneController::instance();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // No quit and no Escape on a page.
        if (e.type == SDL_QUIT) continue;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) page.input.cancel();
        if (page.gate.takes(e)) continue;
        // Behind the loading bar the game takes no input: a second press of
        // a button that asked for a level would ask for it again.
        if (waitingForFiles()) continue;
        page.input.handle(e, page.window->windowSize(), controller.getViewport());
    }
    // A phone turned while the game waits: the frozen frame in the new shape.
    const Size frame = page.window->getFrameSize();
    page.gate.draw(!(frame == page.frameSize));
    page.frameSize = frame;
    if (stepFrames(page.clock, started / 1000.0)) page.work.add(emscripten_get_now() - started);
    // The loader takes its bar away at the first frame the game draws, which
    // is later than the launch when the first level's pictures are still on
    // their way (a saved level 2 on a first visit).
    if (!page.announced && !waitingForFiles()) {
        page.announced = true;
        engine_page_call("pageStarted", nullptr);
    }
    // A game that cannot go on (the next level's pictures are broken or did
    // not come) shows why instead of a canvas that stays black.
    if (!controller.getFailure().empty()) fail(controller.getFailure(), "stopped", controller.getFailure());
}

}  // namespace

bool start(const Config& config) {
    // Keys are taken from the whole page (SDL's default, the window object),
    // so they work whatever element has the focus.
    if (!sdl::startSystem(config.app)) return false;
    installTextMeasurer();
    View::setFactory([](const std::string& title) -> std::unique_ptr<View> {
        return sdl::WindowView::open(title, canvasCssSize, SDL_WINDOW_RESIZABLE);
    });

    // The page's query, as the loader handed it over (key, value, key, value...).
    std::map<std::string, std::string> params;
    char* flat = engine_page_parameters();
    if (flat) {
        std::string text(flat);
        std::free(flat);
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t k = text.find('\x01', at);
            if (k == std::string::npos) break;
            const std::size_t v = text.find('\x01', k + 1);
            if (v == std::string::npos) break;
            params[text.substr(at, k - at)] = text.substr(k + 1, v - k - 1);
            at = v + 1;
        }
    }
    setParameters(std::move(params));
    return true;
}

int drive(Application& app) {
    if (!g_page) g_page = new Page(app);  // lives as long as the page
    // One callback per animation frame; run() returns, and main() with it.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}

void stop() {
    emscripten_cancel_main_loop();
    sdl::stopSystem();
}

}  // namespace backend
}  // namespace engine::platform

/// A touch or click that the page saw beside its canvas (the margins of a
/// wide screen): `phase` 0 began, 1 moved, 2 ended, 3 cancelled; `x`, `y` in
/// CSS pixels from the canvas's top-left corner, which put it outside.
extern "C" EMSCRIPTEN_KEEPALIVE void engine_page_touch(int phase, double x, double y) {
    using namespace engine;
    using namespace engine::platform::backend;
    if (!g_page || !g_page->window || phase < 0 || phase > 3) return;
    Page& page = *g_page;
    if (page.gate.isWaiting()) {
        if (phase == 0) page.gate.takesPress();
        return;
    }
    if (page.gate.isAway() || engine::platform::waitingForFiles()) return;
    const Viewport viewport = SceneController::instance().getViewport();
    const Vec2 pixel = desktop::windowToPixel(Vec2(static_cast<float>(x), static_cast<float>(y)),
                                              page.window->windowSize(), viewport);
    page.input.pageTouch(static_cast<sdl::TouchPhase>(phase), pixel, viewport);
}

/// What the page's test hooks ask: one probe's JSON (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* engine_probe(const char* name) {
    static std::string answer;
    answer = engine::platform::askProbe(name ? name : "");
    return answer.c_str();
}
