#pragma once
// A candy: a random look and tilt; the hero passes through it and eats it.

#include <string>

#include "engine/sprite.h"

class CandySprite : public engine::Sprite {
public:
    static constexpr float EATEN_SECONDS = 0.3f;

    /// Null when the drawn candy picture is not loaded.
    static CandySprite* create();
    bool init() override;

    /// Out of the physics world at once, then a 0.3 s fade and shrink, then gone.
    virtual void beingEated();
    /// The frame of a candy type drawn at random.
    virtual std::string randomCandyFrame();

protected:
    CandySprite() = default;
};
