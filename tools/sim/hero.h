#pragma once
// The hero's vertical motion, computed the way the game and its physics
// compute it, in the same order and in the same single-precision steps, so
// that a plan made with it comes out to the bit in the real game.
//
// One frame of a run under way: the tap of the input phase adds the jump
// impulse over his mass; the level's update caps the upward speed at 198;
// the growth animation sets his scale; the physics step takes the scale (and
// with it the mass), adds gravity to the speed and the speed to the position.
// Inside the solver lengths are metres of 32 points, which keeps every
// conversion exact.

#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace sim {

/// How the hero's node stands in the scene: what turns his node position
/// into the body's centre and back. While he grows the body is put where the
/// node's transform says, which may differ from where it was by a rounding.
struct HeroFrame {
    std::vector<engine::Affine> parents;  ///< node-to-parent of each ancestor, nearest first
    engine::Affine parentWorldToNode;     ///< world to the parent's space
    engine::Size content{80.0f, 80.0f};
    engine::Vec2 anchor{0.5f, 0.5f};
};

/// Where the hero stands after a frame, in the solver's own units.
struct HeroState {
    float x = 3.0f;      ///< centre, metres (96 points)
    float y = 0.0f;      ///< centre, metres
    float v = 0.0f;      ///< upward speed, metres per second
    float scale = 0.0f;  ///< node scale
    int score = 0;       ///< candies eaten
    // The growth animation that sets the scale now (the latest one started wins).
    bool growing = false;
    float growFrom = 0.0f;
    float growTo = 0.0f;
    double growElapsed = 0.0;

    float yPoints() const { return y * 32.0f; }
    float vPoints() const { return v * 32.0f; }
    float radiusPoints() const;
};

class HeroModel {
public:
    /// The level's candy cap for size and jump (12 on level 1, 18 on level 2).
    HeroModel(int level, HeroFrame frame);

    int cap() const { return _cap; }
    /// The state at the end of the frame in which the run starts: the hero
    /// floated at the screen's centre; gravity acts for the first time.
    HeroState firstRunningFrame() const;
    /// One frame of the run. `tap` is a tap delivered in the frame's input phase.
    void frame(HeroState& s, bool tap) const;
    /// What a candy eaten during the physics step does: the score counts it and
    /// a new growth starts from the scale of the moment (it moves from the next frame on).
    void eat(HeroState& s) const;

    /// Scale for `score` candies (up to the cap).
    float targetScale(int score) const;
    /// The solver's mass and inverse mass of the hero's circle at `scale`.
    static float mass(float scale);
    static float inverseMass(float scale);
    /// The hero's radius in points at `scale`.
    static float radius(float scale) { return 40.0f * scale; }

    /// The body's centre (points) for a node at `position` with `scale`.
    engine::Vec2 poseCentre(engine::Vec2 position, float scale) const;
    /// The node's position for a body centre (points).
    engine::Vec2 nodePosition(engine::Vec2 centre) const;

private:
    int _cap;
    HeroFrame _frame;
};

}  // namespace sim
