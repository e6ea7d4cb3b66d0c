#include "slides/Slide.h"

#include "core/GameConstants.h"
#include "services/ResManager.h"

bool Slide::init() {
    if (!engine::LayoutContainer::init()) return false;
    _resManager = ResManager::getInstance();
    setLayoutType(engine::LayoutType::ABSOLUTE);
    setContentSize(DESIGN_SIZE);
    // A picture missing from the sheets fails the slide (the sprite says which),
    // rather than leaving a hole in the course.
    _groundFoundation = engine::Sprite::createWithSpriteFrameName(getResManager()->getFrameNameGroundFoundation());
    if (!_groundFoundation) return false;
    _groundFoundation->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    _groundFoundation->setPosition(0.0f, GROUND_LINE_Y + 1.0f);
    addChild(_groundFoundation);
    return true;
}

ResManager* Slide::getResManager() { return _resManager; }
