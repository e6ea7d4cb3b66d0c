/*
 * Assembles the scenery sprites, each through a factory that runs init and passes its success on.
 * Cloud and ground are single pictures with a tag, the cloud also with a body. The flag is a
 * pictureless parent holding pole and cloth, with the label as a child of the cloth, so moving the
 * parent moves all of it. Its text can be changed later through an animation on the label alone.
 */
#include "sprites/ScenerySprites.h"

#include "core/GameConstants.h"
#include "core/GameDefines.h"
#include "engine/action.h"
#include "engine/physics.h"
#include "services/ResManager.h"

// --- Cloud ----------------------------------------------------------------------

CloudSprite* CloudSprite::create() {
    CloudSprite* cloud = new (std::nothrow) CloudSprite();
    return engine::adoptCreated(cloud, cloud && cloud->init());
}

bool CloudSprite::init() {
    if (!initWithSpriteFrameName(ResManager::getInstance()->getFrameNameCloud())) return false;
    setTag(TAG_CLOUD);
    setPhysicsBody(GameBodies::createCloudBody());
    return true;
}

// --- Ground ---------------------------------------------------------------------

GroundSprite* GroundSprite::create(const std::string& frameName) {
    GroundSprite* ground = new (std::nothrow) GroundSprite();
    return engine::adoptCreated(ground, ground && ground->init(frameName));
}

// Sets no body, unlike the cloud's init; only picture and tag are settled here.
bool GroundSprite::init(const std::string& frameName) {
    if (!initWithSpriteFrameName(frameName)) return false;
    setTag(TAG_GROUND);
    return true;
}

// --- Flag -----------------------------------------------------------------------

FlagSprite* FlagSprite::create() {
    FlagSprite* flag = new (std::nothrow) FlagSprite();
    return engine::adoptCreated(flag, flag && flag->init());
}

bool FlagSprite::init() {
    // The qualified call prepares a bare node; what is seen comes from the children added below.
    if (!Sprite::init()) return false;  // no picture of its own
    ResManager* res = ResManager::getInstance();

    _pole = engine::Sprite::createWithSpriteFrameName(res->getFrameNameFlagPole());
    if (!_pole) return false;
    _pole->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _pole->setPosition(0, 0);
    addChild(_pole);

    _flag = engine::Sprite::createWithSpriteFrameName(res->getFrameNameFlag());
    if (!_flag) return false;
    _flag->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Both anchors are central and the pole sits at the origin, so the cloth's centre lies 41
    // right of and 41 above the pole's.
    _flag->setPosition(41, 41);
    addChild(_flag);

    _label = engine::Label::createWithSystemFont(res->getStringEnd(), 15);
    if (!_label) return false;
    _label->setTextColor(COLOR_FLAG_TEXT);
    // A left-middle anchor keeps the text's start fixed 4 units inside the cloth, so longer texts
    // extend to the right.
    _label->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    _label->setPosition(4, _flag->getContentSize().height * 0.5f);
    _flag->addChild(_label);

    // The body is sized from the pole alone; cloth and label don't count towards it. This needs
    // the pole to exist already.
    const engine::Size pole = _pole->getContentSize();
    setPhysicsBody(GameBodies::createFlagBody(pole.width, pole.height));
    setTag(TAG_FLAG);
    return true;
}

engine::Sprite* FlagSprite::getFlag() { return _flag; }

void FlagSprite::setText(const std::string& text) {
    // A call during a running change cancels it, along with its text if that was not yet set. The
    // label must exist, so init has to have succeeded.
    _label->stopAllActions();
    engine::Label* label = _label;
    // The text is swapped at scale 0, halfway through, so the change is not seen. The callback
    // holds its own copy of the text, since the caller's string may be gone after 0.5 s.
    _label->runAction(engine::Sequence::create({
        engine::Parallel::create({engine::FadeOut::create(TEXT_SECONDS), engine::ScaleTo::create(TEXT_SECONDS, 0.0f)}),
        engine::CallBack::create([this, label, text] { onSettingText(label, text); }),
        engine::Parallel::create({engine::FadeIn::create(TEXT_SECONDS), engine::ScaleTo::create(TEXT_SECONDS, 1.0f)}),
    }));
}

void FlagSprite::onSettingText(engine::Label* label, const std::string& text) {
    if (label && !text.empty()) label->setString(text);
}
