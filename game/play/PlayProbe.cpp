/*
 * Finds the level on screen and the buttons of its dialogs, queues touches for the next input
 * phase, and keeps a record of the level frame by frame. The lookups start from shownLevel() and
 * give null or false when the level or the dialog is absent. LevelWatch::afterStep() has to run
 * once after the launch and once after each frame: it starts its records afresh when the shown
 * level changes, then has trackCandies() look for newly eaten candies.
 */
#include "play/PlayProbe.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "engine/engine.h"
#include "scenes/BaseLevelScene.h"
#include "scenes/LevelScene.h"
#include "slides/CourseSlide.h"
#include "sprites/TomSprite.h"

namespace scripted {

std::string CandyId::name() const {
    char text[32];
    std::snprintf(text, sizeof text, "%d_%02d/%d", level, slide, piece);
    return text;
}

BaseLevelScene* shownLevel() { return levels::levelOf(engine::SceneController::instance().getShownScene()); }

// Walks the tree with a stack of its own, a parent before its children. Children are pushed last
// to first so that the first one comes off first; the callers rely on this order when they take
// front(). A null root gives an empty list.
std::vector<engine::Node*> findButtons(engine::Node* root) {
    std::vector<engine::Node*> found;
    if (!root) return found;
    std::vector<engine::Node*> stack{root};
    while (!stack.empty()) {
        engine::Node* node = stack.back();
        stack.pop_back();
        if (dynamic_cast<engine::Button*>(node)) found.push_back(node);
        const auto& children = node->getChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return found;
}

engine::Node* tipStartButton() {
    BaseLevelScene* l = shownLevel();
    if (!l || !l->getTipDialog()) return nullptr;
    auto buttons = findButtons(l->getTipDialog());
    return buttons.empty() ? nullptr : buttons.front();
}

engine::Node* messageButton() {
    BaseLevelScene* l = shownLevel();
    if (!l || !l->getMessageDialog()) return nullptr;
    auto buttons = findButtons(l->getMessageDialog());
    return buttons.empty() ? nullptr : buttons.front();
}

bool messageDialogShown() {
    BaseLevelScene* l = shownLevel();
    if (!l || !l->getMessageDialog()) return false;
    engine::ColorLayer* dialog = l->getMessageDialog();
    return dialog->getOpacity() == BaseLevelScene::BACKDROP_OPACITY && !dialog->isCascadeOpacityEnabled();
}

// The centre is worked out now and only that point is captured, so the queued touch never reaches
// for a widget that has gone in the meantime. A null widget queues nothing, which lets callers
// pass a lookup's result straight in.
void pressNext(engine::Node* widget) {
    if (!widget) return;
    const engine::Size s = widget->getContentSize();
    const engine::Vec2 centre = widget->convertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f));
    engine::SceneController::instance().queueInput([centre] {
        engine::EventDispatcher::instance().touchBegan(centre);
        engine::EventDispatcher::instance().touchEnded(centre);
    });
}

bool tapNext() {
    BaseLevelScene* l = shownLevel();
    if (!l || l->getGameState() != GAME_STATE_RUNNING) return false;
    engine::SceneController::instance().queueInput([] {
        engine::EventDispatcher::instance().touchBegan(kTapPoint);
        engine::EventDispatcher::instance().touchEnded(kTapPoint);
    });
    return true;
}

// Adds to `taps` without clearing it, and numbers read before a bad line stay in it. Neither order
// nor duplicates are checked, so a caller that needs sorted frames has to sort them.
bool parseTaps(const std::string& text, std::vector<int>& taps, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Files with Windows line ends leave a '\r' here, which would otherwise show up in the
        // error text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string content = line;
        const auto hash = content.find('#');
        if (hash != std::string::npos) content.erase(hash);
        std::istringstream words(content);
        std::string word, rest;
        if (!(words >> word)) continue;
        // from_chars, not strtol: the same limits whatever the width of long.
        int value = 0;
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        // The number has to fill the whole word: in "12x" the reading stops at the x, short of the
        // word's end, and the line is refused.
        if (ec != std::errc() || end != word.data() + word.size() || value < 1 || value > 100000000 ||
            (words >> rest)) {
            error = std::to_string(lineNumber) + ": expected one frame number (1 or more), found '" + content + "'";
            return false;
        }
        taps.push_back(value);
    }
    return true;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void LevelWatch::reset() {
    _frame = 0;
    _levelAge = 0;
    _lastLevel = nullptr;
    _eaten.clear();
    _eatenAges.clear();
    _eatenScales.clear();
}

void LevelWatch::afterStep() {
    BaseLevelScene* l = shownLevel();
    if (l != _lastLevel) {
        _lastLevel = l;
        _levelAge = 0;
        _eaten.clear();
        _eatenAges.clear();
        _eatenScales.clear();
    }
    // In the call after the launch _frame is still 0, so the age stays 0 and the first frame run
    // makes it 1. A level that comes in during a later frame has just been set to 0 above and gets
    // 1 in that same frame.
    if (l && _frame > 0) ++_levelAge;
    ++_frame;
    if (l) trackCandies(l);
}

// A candy counts as eaten once its body is out of the physics world. The three lists grow
// together, so one index means the same candy in each.
void LevelWatch::trackCandies(BaseLevelScene* l) {
    if (!l->isRunning()) return;
    for (Slide* s : l->getAwakeSlides()) {
        auto* slide = dynamic_cast<CourseSlide*>(s);
        if (!slide || !slide->isRunning()) continue;
        const SlideLayout& layout = slide->getLayout();
        for (int n = 1; n <= layout.pieceCount; ++n) {
            if (layout.pieces[n - 1].kind != PieceKind::CANDY) continue;
            bool known = false;
            // The level need not be compared, as afterStep() empties the list when the level
            // changes.
            for (const CandyId& c : _eaten)
                if (c.slide == layout.number && c.piece == n) known = true;
            // An eaten candy leaves the world at once and its node goes 0.3 s
            // later: it is looked at only while it has not been seen eaten.
            if (known) continue;
            engine::Node* candy = slide->getPiece(n);
            engine::PhysicsBody* body = candy ? candy->getPhysicsBody() : nullptr;
            if (body && !body->isInWorld()) {
                _eaten.push_back(CandyId{layout.level, layout.number, n});
                _eatenAges.push_back(_levelAge);
                TomSprite* hero = l->getTom();
                _eatenScales.push_back(hero ? hero->getScale() : 0.0f);
            }
        }
    }
}

}  // namespace scripted
