// The tip dialog that opens a run, the message dialog that closes it, and the sound button.
#include "core/GameConstants.h"
#include "core/TextFormat.h"
#include "engine/action.h"
#include "scenes/BaseLevelScene.h"
#include "services/AdHelper.h"
#include "services/ResManager.h"
#include "services/SoundManager.h"
#include "sprites/TomSprite.h"

using engine::Vec2;

namespace {

// Returns null if the button cannot be created, and the callers differ: the tip dialog gives up,
// the message dialog goes on without it. Position, listener and parent are left to the caller.
engine::Button* dialogButton(ResManager* res, const std::string& title) {
    engine::Button* button = engine::Button::create(res->getFrameNameButton(), res->getFrameNameButtonPressed());
    if (!button) return nullptr;
    button->setTitleText(title);
    button->setTitleColor(COLOR_BUTTON_TITLE);
    button->setTitleFontSize(25);
    button->setAnchorPoint(Vec2(0, 0));
    // Lets the title fade together with the button when a dialog fades.
    button->setCascadeOpacityEnabled(true);
    button->setPressedByKeys(true);  // Enter and Space press it on the desktop and the page
    return button;
}

/// Click on the press, act on the release over the button; nothing on moves or cancels.
template <class Action>
void onDialogButton(SoundManager* sound, engine::TouchEventType type, Action act) {
    if (type == engine::TouchEventType::BEGAN) {
        sound->speakClickButton();
    } else if (type == engine::TouchEventType::ENDED) {
        act();
    }
}

/// The full-screen backdrop of a dialog: it covers the visible rectangle,
/// which on a screen taller than the design reaches beyond the design area,
/// so that the dimming has no bright bands above and below.
engine::ColorLayer* dialogBackdrop(Vec2 bottomLeft, Vec2 topRight) {
    // The size is the difference of the corners: from (0, -44) to (320, 524) it is 320 by 568.
    // Children are therefore placed from the visible rectangle's corner, not from the design
    // area's.
    engine::ColorLayer* backdrop = engine::ColorLayer::create(COLOR_DIALOG_BACKDROP, topRight.x - bottomLeft.x,
                                                              topRight.y - bottomLeft.y);
    backdrop->setPosition(bottomLeft);
    // Above the hero and the HUD but below the sound button, which stays in reach while a dialog
    // is open.
    backdrop->setLocalZOrder(3);
    return backdrop;
}

// The message dialog passes a box for its longer text; the rows of the tip dialog leave it at the
// default.
engine::Label* dialogLabel(const std::string& text, engine::Size box = engine::Size()) {
    engine::Label* label = engine::Label::createWithSystemFont(text, 25, box);
    label->setTextColor(COLOR_DIALOG_TEXT);
    label->setCascadeOpacityEnabled(true);
    return label;
}

}  // namespace

// --- tip dialog ------------------------------------------------------------------

void BaseLevelScene::showTipDialog() {
    // _tipDialog is assigned in the last step, once panel and start button exist, so null after
    // the call means failure. Both early returns take the backdrop off the scene again, along with
    // what was already added to it.
    ResManager* res = getResManager();

    engine::ColorLayer* backdrop = dialogBackdrop(getPosBottomLeft(), getPosTopRight());
    backdrop->setOpacity(BACKDROP_OPACITY);
    backdrop->setCascadeOpacityEnabled(false);  // the panel shows at full opacity
    addChild(backdrop);

    engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName(res->getFrameNamePanelTip());
    if (!panel) {
        backdrop->removeFromParent();
        return;
    }
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(backdrop->getContentSize().width * 0.5f, backdrop->getContentSize().height * 0.5f);
    panel->setCascadeOpacityEnabled(true);
    backdrop->addChild(panel);
    const float hp = panel->getContentSize().height;

    const std::string rows[3] = {
        formatText(res->getFormatCandyTip(), {getExpectedCandy()}),
        formatText(res->getFormatKmTip(), {getExpectedKm()}),
        res->getStringTipTap(),
    };
    // Measured down from the panel's top edge, 34 units apart: a panel 150 high gives 138, 104 and
    // 70. The index ties each height to the text of the same row.
    const float iconTops[3] = {hp - 12, hp - 46, hp - 80};
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(res->getFrameNamePanelTipIcon());
        // A missing icon does not fail the dialog. With an icon 24 high whose top is at 138 the
        // label is centred on 126; without one the height stays 0 and the label is centred on 138.
        float iconHeight = 0;
        if (icon) {
            icon->setAnchorPoint(Vec2(0, 1));
            icon->setPosition(64, iconTops[i]);
            icon->setCascadeOpacityEnabled(true);
            panel->addChild(icon);
            iconHeight = icon->getContentSize().height;
        }
        engine::Label* label = dialogLabel(rows[i]);
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(91, iconTops[i] - iconHeight * 0.5f);
        panel->addChild(label);
    }

    // Without its start button the run could never begin: no dialog then, and
    // the level's initialiser fails.
    engine::Button* start = dialogButton(res, res->getStringStart());
    if (!start) {
        backdrop->removeFromParent();
        return;
    }
    start->setPosition(64, 3);
    start->addTouchEventListener(
        [this](engine::Ref* sender, engine::TouchEventType type) { onTipStartButton_click(sender, type); });
    panel->addChild(start);
    _tipDialog = backdrop;
}

// Starts the fade and returns; the run begins in the callback, 1.2 s later. Without a tip dialog
// nothing happens, and the state stays as it was.
void BaseLevelScene::closeTipDialog() {
    if (!_tipDialog) return;
    auto* fade = engine::Sequence::create({
        engine::FadeOut::create(DIALOG_FADE),
        engine::Delay::create(TIP_CLOSE_PAUSE),
        engine::CallBack::create([this] { onTipDialogClosed(); }),
    });
    // The start button still takes touches during the fade. A second press drops the first
    // sequence, callback included, and starts a new one, so onTipDialogClosed runs once and the
    // 1.2 s count again from that press.
    _tipDialog->stopAllActions();
    _tipDialog->setCascadeOpacityEnabled(true);  // now the panel fades with the backdrop
    _tipDialog->runAction(fade);
}

void BaseLevelScene::onTipDialogClosed() {
    if (_tipDialog) {
        _tipDialog->removeFromParent();
        // Cleared together with the removal, since the node may be gone after it; closeTipDialog
        // and getTipDialog rely on null here.
        _tipDialog = nullptr;
    }
    // From here contacts count, and the hero, created without gravity, begins to fall. The two
    // belong together: gravity before RUNNING would let him fall through contacts that are
    // ignored.
    _gameState = GAME_STATE_RUNNING;
    _tom->enableGravity(true);
}

void BaseLevelScene::onTipStartButton_click(engine::Ref*, engine::TouchEventType type) {
    onDialogButton(getSoundManager(), type, [this] { closeTipDialog(); });
}

// --- message dialog --------------------------------------------------------------

void BaseLevelScene::showMessageDialog(GameState state) { showMessageDialog(state, CRASH_DIALOG_DELAY); }

// Builds the whole dialog at once but invisible, then lets a sequence reveal it. `delay` counts
// from this call: after a crash the button wakes 1.3 + 0.9 = 2.2 s later. The dialog is set up
// even if its panel is missing, so onMessageDialogShowed runs in that case too.
void BaseLevelScene::showMessageDialog(GameState state, float delay) {
    ResManager* res = getResManager();

    engine::ColorLayer* backdrop = dialogBackdrop(getPosBottomLeft(), getPosTopRight());
    backdrop->setOpacity(0);
    backdrop->setCascadeOpacityEnabled(true);  // invisible, children included, until it fades in
    engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName(res->getFrameNamePanelMessage());
    if (panel) {
        panel->setAnchorPoint(Vec2(0.5f, 0.5f));
        panel->setPosition(backdrop->getContentSize().width * 0.5f, backdrop->getContentSize().height * 0.5f);
        panel->setCascadeOpacityEnabled(true);
        backdrop->addChild(panel);
    }
    addChild(backdrop);
    _messageDialog = backdrop;
    // Stays null if no button is made below, and onMessageDialogShowed then has nothing to wake.
    _messageButton = nullptr;

    std::string icon;
    std::string text;
    std::string title;
    // A pointer to a virtual member still calls the subclass's override. Null doubles as the sign
    // of a state that has no message, for which no text or button is built.
    void (BaseLevelScene::*handler)(engine::Ref*, engine::TouchEventType) = nullptr;
    switch (state) {
        case GAME_STATE_LOST_CANDY:
            icon = res->getFrameNamePanelMessageSorrowIcon();
            // Three wordings: a score of 0 has its own text without numbers, 1 takes the singular
            // format, 2 and more the plural one. With 3 of 10 candies the plural format receives 3
            // and 10.
            if (_score <= 0) {
                text = res->getStringNoCandy();
            } else {
                text = formatText(_score == 1 ? res->getFormatLostCandy() : res->getFormatLostCandys(),
                                  {_score, getExpectedCandy()});
            }
            title = res->getStringRetry();
            handler = &BaseLevelScene::onMessageRetryButton_click;
            break;
        // Reached with enough candy in hand, so the text speaks of the distance and leaves the
        // candy out.
        case GAME_STATE_LOST_KM:
            icon = res->getFrameNamePanelMessageSorrowIcon();
            text = formatText(res->getFormatLostKm(), {getExpectedKm()});
            title = res->getStringRetry();
            handler = &BaseLevelScene::onMessageRetryButton_click;
            break;
        case GAME_STATE_WON_LEVEL:
            icon = res->getFrameNamePanelMessageHappyIcon();
            text = res->getStringWinLevel();
            title = res->getStringNextLevel();
            handler = &BaseLevelScene::onMessageNextLevelButton_click;
            break;
        case GAME_STATE_WON_FINAL:
            icon = res->getFrameNamePanelMessageHappyIcon();
            text = res->getStringWinFinal();
            title = res->getStringReplay();
            handler = &BaseLevelScene::onMessageReplayButton_click;
            break;
        default: break;
    }

    // Without a panel, or in a state that is not final, the dialog is a dimmed screen with no text
    // and no button.
    if (handler && panel) {
        const engine::Size p = panel->getContentSize();
        // A missing icon costs the icon alone; text and button are still added at their fixed
        // places.
        if (engine::Sprite* iconSprite = engine::Sprite::createWithSpriteFrameName(icon)) {
            iconSprite->setAnchorPoint(Vec2(0, 0.5f));
            iconSprite->setPosition(3, p.height * 0.5f);
            iconSprite->setCascadeOpacityEnabled(true);
            panel->addChild(iconSprite);
        }
        engine::Label* label = dialogLabel(text, engine::Size(258, 58));
        // Anchored at its top left corner, so the text box hangs 4 units below the panel's top
        // edge.
        label->setAnchorPoint(Vec2(0, 1));
        label->setPosition(116, p.height - 4);
        panel->addChild(label);
        if (engine::Button* button = dialogButton(res, title)) {
            // A player still tapping to jump when the run ends must not press
            // a button he has not seen yet: it wakes when the fade-in is over.
            button->setTouchEnabled(false);
            _messageButton = button;
            button->setPosition(116, 3);
            button->addTouchEventListener(
                [this, handler](engine::Ref* sender, engine::TouchEventType type) { (this->*handler)(sender, type); });
            panel->addChild(button);
        }
    }

    _messageDialog->stopAllActions();
    // While opacity cascades, the panel stops at 138 of 255 as well, like the backdrop. The
    // callback then ends the cascade, and the panel alone becomes fully opaque.
    _messageDialog->runAction(engine::Sequence::create({
        engine::Delay::create(delay),
        engine::FadeTo::create(DIALOG_FADE, BACKDROP_OPACITY),
        engine::CallBack::create([this] { onMessageDialogShowed(); }),
    }));
}

// Last step of the fade-in, and the point from which the player can act: the button wakes now.
void BaseLevelScene::onMessageDialogShowed() {
    if (!_messageDialog) return;
    _messageDialog->setCascadeOpacityEnabled(false);  // the panel jumps to full opacity
    if (_messageButton) _messageButton->setTouchEnabled(true);
    // Shown once the dialog is up, so it never covers a run in progress; onExit hides it when the
    // scene is left.
    AdHelper::show();
}

void BaseLevelScene::onMessageRetryButton_click(engine::Ref*, engine::TouchEventType type) {
    onDialogButton(getSoundManager(), type, [this] { retry(); });
}

// The next level was already saved at the flag, before this button existed; what is left to do is
// to go there.
void BaseLevelScene::onMessageNextLevelButton_click(engine::Ref*, engine::TouchEventType type) {
    onDialogButton(getSoundManager(), type, [this] { nextLevel(); });
}

void BaseLevelScene::onMessageReplayButton_click(engine::Ref*, engine::TouchEventType type) {
    // Replay takes the same way out as the next-level button: the subclass's nextLevel decides
    // what follows the last level.
    onDialogButton(getSoundManager(), type, [this] { nextLevel(); });
}

// --- sound button ----------------------------------------------------------------

void BaseLevelScene::onSoundButton_click(engine::Ref*, engine::TouchEventType type) {
    SoundManager* sound = getSoundManager();
    if (type == engine::TouchEventType::BEGAN) {
        sound->speakClickButton();  // before the toggle: switching off clicks, switching on does not
    } else if (type == engine::TouchEventType::ENDED) {
        // The setting changes on the release; a press that is cancelled clicks but switches
        // nothing.
        sound->setSilent(!sound->getSilent());
        ResManager* res = getResManager();
        // The frame names are asked for after the toggle because they follow the setting; read
        // before it, they would leave the old picture on the button.
        _soundButton->loadTextureNormal(res->getFrameNameButtonSound());
        _soundButton->loadTexturePressed(res->getFrameNameButtonSoundPressed());
    }
}
