#pragma once
// One screen-wide segment of a course: foundation, ceiling of clouds, pieces
// and a floor.

#include "engine/sprite.h"
#include "engine/widgets.h"

class ResManager;

class Slide : public engine::LayoutContainer {
public:
    /// Foundation hanging from y = 120 to below the design area (tall screens
    /// see it), absolute layout, the design size.
    bool init() override;

    virtual ResManager* getResManager();
    /// 100 x level + number: 101 for Slide_1_01, 207 for Slide_2_07.
    virtual int getSlideId() = 0;
    /// Starts the slide's animated obstacles (when it wakes).
    virtual void runAnimation() = 0;
    /// Stops them where they stand (when it is retired).
    virtual void stopAnimation() = 0;

    engine::Sprite* getGroundFoundation() const { return _groundFoundation; }

protected:
    Slide() = default;

    ResManager* _resManager = nullptr;
    engine::Sprite* _groundFoundation = nullptr;
};
