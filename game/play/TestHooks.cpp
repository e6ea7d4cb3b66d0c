#include "play/TestHooks.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/frame_clock.h"
#include "engine/platform.h"
#include "engine/probes.h"
#include "engine/scene_controller.h"
#include "play/PlayProbe.h"
#include "scenes/BaseLevelScene.h"
#include "services/DataHelper.h"
#include "services/ResManager.h"
#include "services/SoundManager.h"

namespace scripted {

namespace {

struct Hooks {
    LevelWatch watch;
    std::optional<std::uint32_t> seed;
    // A replay of a taps file: fixed frames, the start button pressed and
    // the taps delivered by level frame, exactly as the simulator plays one.
    bool replaying = false;
    std::vector<int> taps;  // sorted
    std::size_t nextTap = 0;
    int speed = 1;
    int slowFrom = 0;  // from this level frame on, one frame per display frame (0: never)
    // The level's end as first seen, so that its figures hold while the page runs on.
    const BaseLevelScene* endedLevel = nullptr;
    int endedFrames = 0;
    // A held game (hold=1) runs no frame of its own, only the frames a test
    // grants (stepHeld): nothing a test does then depends on how fast the
    // machine or its driver is. The platform runs them in loops of up to
    // heldBatch frames a display frame and draws the last of each loop, so
    // each loop is cut to end on the last frame owed: that one is drawn.
    bool held = false;
    int heldBatch = 10;  // frames a display frame; drawing every one is slow at 3x on a CPU renderer
    int owed = 0;
    int loopLength = 0;    // the frames the platform's loop of this display frame runs...
    int loopDone = 0;      // ...and those it ran so far
    bool newLoop = true;   // the next step starts a loop
    bool inStep = false;   // a step began and did not end: its loop broke off before it
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

template <typename T>
bool parseNumber(const std::string& text, T& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

std::string parameter(const char* name) {
    const auto& p = engine::platform::parameters();
    const auto it = p.find(name);
    return it == p.end() ? std::string() : it->second;
}

/// The platform's next loop runs the frames owed, at most heldBatch.
void setHeldLoop(Hooks& h) {
    const int frames = std::clamp(h.owed, 1, h.heldBatch);
    h.newLoop = true;
    if (engine::platform::frameDriver().fixedFrames == frames) return;
    engine::platform::FrameDriver driver = engine::platform::frameDriver();
    driver.fixedFrames = frames;  // a loop whose driver changes ends after its step
    engine::platform::setFrameDriver(driver);
}

void beforeStep() {
    Hooks& h = hooks();
    if (h.held) {
        if (h.inStep) h.newLoop = true;
        h.inStep = true;
        if (h.newLoop) {
            h.newLoop = false;
            h.loopLength = engine::platform::frameDriver().fixedFrames;
            h.loopDone = 0;
        }
        if (h.owed <= 0) {
            // Stopped, the controller steps nothing this display frame (nor
            // when the page is shown again, which starts it: this stops it anew).
            engine::SceneController::instance().stopAnimation();
            return;
        }
    }
    if (!h.replaying) return;
    const int age = h.watch.levelAge() + 1;  // the frame about to run
    if (age == kStartPressAge) pressNext(tipStartButton());
    while (h.nextTap < h.taps.size() && h.taps[h.nextTap] < age) ++h.nextTap;
    bool tap = false;
    while (h.nextTap < h.taps.size() && h.taps[h.nextTap] == age) {
        tap = true;
        ++h.nextTap;
    }
    if (tap) tapNext();
    if (!h.held && h.slowFrom > 0 && age >= h.slowFrom && engine::platform::frameDriver().fixedFrames != 1) {
        engine::platform::FrameDriver driver = engine::platform::frameDriver();
        driver.fixedFrames = 1;
        engine::platform::setFrameDriver(driver);
    }
}

void afterStep() {
    Hooks& h = hooks();
    if (h.held) {
        h.inStep = false;
        --h.owed;
        ++h.loopDone;
        // The loop is done, or would run past the frames owed (the page was
        // hidden in the middle of one): the next one ends on the last owed.
        if (h.loopDone == h.loopLength || h.owed < h.loopLength - h.loopDone) setHeldLoop(h);
    }
    h.watch.afterStep();
    BaseLevelScene* level = shownLevel();
    if (level && level != h.endedLevel && messageDialogShown()) {
        h.endedLevel = level;
        h.endedFrames = h.watch.levelAge();
        if (h.replaying && h.held) {
            h.replaying = false;  // held, the game goes on as the test grants frames
        } else if (h.replaying) {
            // The replay is over: the page goes on at the display's pace.
            h.replaying = false;
            engine::platform::FrameDriver driver = engine::platform::frameDriver();
            driver.fixedFrames = 0;
            driver.beforeStep = nullptr;
            engine::platform::setFrameDriver(driver);
        }
    }
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string stateJson() {
    Hooks& h = hooks();
    BaseLevelScene* level = shownLevel();
    std::ostringstream out;
    const bool ended = level && level == h.endedLevel;
    const int frames = ended ? h.endedFrames : h.watch.levelAge();
    out << "{\"level\": " << (level ? static_cast<int>(level->getGameLevel()) : 0)
        << ", \"state\": " << jsonString(level ? gameStateName(level->getGameState()) : "")
        << ", \"score\": " << (level ? level->getScore() : 0)
        << ", \"expected_candy\": " << (level ? level->getExpectedCandy() : 0) << ", \"progress\": "
        << (level && level->getProgressSlider() ? level->getProgressSlider()->getValue() : 0)
        << ", \"seconds\": " << number(frames / 60.0) << ", \"frames\": " << frames
        << ", \"taps\": " << (level ? level->getTaps() : 0) << ", \"eaten\": [";
    const auto& eaten = h.watch.eaten();
    for (std::size_t i = 0; i < eaten.size(); ++i) out << (i ? ", " : "") << jsonString(eaten[i].name());
    out << "], \"seed\": " << (h.seed ? std::to_string(*h.seed) : std::string("null"))
        << ", \"finished\": " << (ended ? "true" : "false")
        << ", \"silent\": " << (DataHelper::getSilent() ? "true" : "false")
        << ", \"clicks\": " << SoundManager::getClicksSpoken()
        << ", \"saved_level\": " << DataHelper::getLevel() << ", \"language\": "
        << jsonString(ResManager::getInstance()->isChinese() ? "zh" : "en") << "}";
    return out.str();
}

/// A rectangle in frame pixels (top-left origin, y down) as JSON.
std::string rectJson(float x, float y, float w, float h) {
    std::ostringstream out;
    out << "{\"x\": " << number(x) << ", \"y\": " << number(y) << ", \"width\": " << number(w)
        << ", \"height\": " << number(h) << "}";
    return out.str();
}

struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;
    void add(engine::Vec2 p) {
        if (empty) {
            left = right = p.x;
            top = bottom = p.y;
            empty = false;
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    void add(const Box& b) {
        if (b.empty) return;
        add(engine::Vec2(b.left, b.top));
        add(engine::Vec2(b.right, b.bottom));
    }
};

bool shows(const engine::Node* node) {
    for (const engine::Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return node && node->isRunning();
}

/// The node's box in frame pixels.
Box pixelBox(const engine::Node* node, const engine::Viewport& viewport) {
    Box box;
    if (!shows(node)) return box;
    const engine::Size s = node->getContentSize();
    for (const engine::Vec2 corner : {engine::Vec2(0, 0), engine::Vec2(s.width, 0), engine::Vec2(0, s.height),
                                      engine::Vec2(s.width, s.height)})
        box.add(viewport.designToPixel(node->convertToWorldSpace(corner)));
    return box;
}

std::string layoutJson() {
    auto& controller = engine::SceneController::instance();
    const engine::Viewport viewport = controller.getViewport();
    BaseLevelScene* level = shownLevel();
    std::vector<std::pair<const char*, Box>> nodes;
    if (level) {
        nodes.emplace_back("tip_dialog", pixelBox(level->getTipDialog(), viewport));
        nodes.emplace_back("start_button", pixelBox(tipStartButton(), viewport));
        nodes.emplace_back("message_dialog", pixelBox(level->getMessageDialog(), viewport));
        nodes.emplace_back("message_button", pixelBox(messageButton(), viewport));
        // The dialogs' panels: their backdrops dim the whole screen, the panels are what must fit on it.
        for (auto [name, dialog] : {std::pair{"tip_panel", level->getTipDialog()},
                                    std::pair{"message_panel", level->getMessageDialog()}})
            if (dialog && !dialog->getChildren().empty())
                nodes.emplace_back(name, pixelBox(dialog->getChildren()[0], viewport));
        nodes.emplace_back("sound_button", pixelBox(level->getSoundButton(), viewport));
        Box hud;
        for (const engine::Node* part :
             std::initializer_list<const engine::Node*>{level->getLevelPanel(), level->getSliderPanel(),
                                                        level->getSoundButton(), level->getCandyScoreIcon(),
                                                        level->getScoreLabel(), level->getLevelLabel(),
                                                        level->getProgressSlider()})
            hud.add(pixelBox(part, viewport));
        nodes.emplace_back("hud", hud);
    }
    const engine::Vec2 visibleTopLeft = viewport.designToPixel(
        engine::Vec2(viewport.visibleOrigin.x, viewport.visibleOrigin.y + viewport.visibleSize.height));
    // The whole design area, wherever it reaches past the screen.
    const engine::Size design = controller.getDesignResolutionSize();
    const engine::Vec2 designTopLeft = viewport.designToPixel(engine::Vec2(0, design.height));
    std::ostringstream out;
    out << "{\"frame\": {\"width\": " << viewport.frameSize.width << ", \"height\": " << viewport.frameSize.height
        << "}, \"visible\": "
        << rectJson(visibleTopLeft.x, visibleTopLeft.y, viewport.visibleSize.width * viewport.scale,
                    viewport.visibleSize.height * viewport.scale)
        << ", \"design\": "
        << rectJson(designTopLeft.x, designTopLeft.y, design.width * viewport.scale, design.height * viewport.scale)
        << ", \"nodes\": {";
    bool first = true;
    for (const auto& [name, box] : nodes) {
        if (box.empty) continue;
        out << (first ? "" : ", ") << "\"" << name << "\": "
            << rectJson(box.left, box.top, box.right - box.left, box.bottom - box.top);
        first = false;
    }
    out << "}}";
    return out.str();
}

}  // namespace

int startTestHooks() {
    Hooks& h = hooks();
    h = Hooks();
    std::uint32_t seed = 0;
    if (const std::string text = parameter("seed"); !text.empty()) {
        if (parseNumber(text, seed)) {
            h.seed = seed;
            engine::Random::seed(seed);
        } else {
            engine::logWarning("hooks", "seed=" + text + " is not a number from 0 to 4294967295; not seeded");
        }
    }
    int level = 0;
    if (const std::string text = parameter("level"); !text.empty()) {
        if (text == "1" || text == "2")
            level = text[0] - '0';
        else
            engine::logWarning("hooks", "level=" + text + " is neither 1 nor 2; the saved level starts");
    }
    if (const std::string text = parameter("speed"); !text.empty()) {
        if (!parseNumber(text, h.speed) || h.speed < 1 || h.speed > 1000) {
            engine::logWarning("hooks", "speed=" + text + " is not a number from 1 to 1000; replays at 1");
            h.speed = 1;
        } else {
            h.heldBatch = h.speed;
        }
    }
    if (const std::string text = parameter("from"); !text.empty()) {
        if (!parseNumber(text, h.slowFrom) || h.slowFrom < 1) {
            engine::logWarning("hooks", "from=" + text + " is not a frame number (1 or more); ignored");
            h.slowFrom = 0;
        }
    }
    if (const auto& p = engine::platform::parameters(); p.count("taps")) {
        std::string error;
        if (parseTaps(p.at("taps"), h.taps, error)) {
            std::sort(h.taps.begin(), h.taps.end());
            h.replaying = true;
        } else {
            // As for a bad seed or level: said, and the game starts as usual.
            engine::logWarning("hooks", "the taps file, line " + error + "; the game starts without a replay");
        }
    }

    if (const std::string text = parameter("hold"); !text.empty()) {
        if (text == "1")
            h.held = true;
        else
            engine::logWarning("hooks", "hold=" + text + " is not 1; the game runs on its own");
    }

    engine::platform::FrameDriver driver;
    driver.afterStep = afterStep;
    if (h.replaying || h.held) {
        driver.fixedFrames = h.held ? 1 : h.speed;
        driver.fixedSeconds = 1.0 / 60.0;
        driver.beforeStep = beforeStep;
    }
    engine::platform::setFrameDriver(driver);
    engine::platform::setProbe("state", stateJson);
    engine::platform::setProbe("layout", layoutJson);
    return level;
}

void launchedTestHooks() { hooks().watch.afterStep(); }

int stepHeld(int frames) {
    Hooks& h = hooks();
    if (!h.held) return -1;
    if (frames > 0) {
        h.owed += frames;
        setHeldLoop(h);
        engine::SceneController::instance().startAnimation();
    }
    return h.owed;
}

}  // namespace scripted

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

/// What window.pelmora.step asks: grants a held game `frames` more frames;
/// returns the frames still owed (-1: the game is not held).
extern "C" EMSCRIPTEN_KEEPALIVE int pelmora_step(int frames) { return scripted::stepHeld(frames); }
#endif
