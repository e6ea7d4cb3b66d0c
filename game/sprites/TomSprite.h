#pragma once
// Tom, the hero: a sprite with a dynamic round body that jumps, grows and blacks out.

#include "core/GameDefines.h"
#include "engine/sprite.h"

class TomSprite : public engine::Sprite {
public:
    static constexpr float SCALE_START = 0.478f;
    static constexpr float SCALE_PER_CANDY = 0.029f;
    static constexpr float GROWTH_SECONDS = 0.3f;
    static constexpr float JUMP_IMPULSE = 31100.0f;
    static constexpr float JUMP_IMPULSE_PER_CANDY = 7330.0f;
    static constexpr float MAX_RISE_SPEED = 198.0f;
    static constexpr float BLACKOUT_DELAY = 0.12f;

    /// Null when the hero's picture is not loaded.
    static TomSprite* create(GameLevel level);

    /// A disabled body neither moves nor touches anything.
    virtual void enablePhysics(bool on);
    virtual void enableGravity(bool on);
    /// Caps the upward speed at 198 (a NaN counts as 198) and cancels the sideways speed.
    virtual void limitJumpUpArea();
    /// An upward impulse that grows with the candies eaten (up to the level's limit).
    virtual void jumpUp(int score);
    /// Animates to the size of `score` candies (up to the level's limit).
    virtual void growUp(int score);
    /// Stops his animations; 0.12 s later he shows the blacked-out picture.
    virtual void blackout();
    using engine::Sprite::init;
    virtual bool init(GameLevel level);
    /// Candies that count at most: the level's expected candies (12, 18), 0 for no level.
    virtual int getScoreLimited();
    virtual void onBlackout();

    GameLevel getLevel() const { return _level; }

protected:
    TomSprite() = default;

private:
    int countedCandies(int score);

    GameLevel _level = GAME_LEVEL_1;
};
