#include "hero.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "scenes/BaseLevelScene.h"
#include "session.h"
#include "core/GameDefines.h"
#include "core/Levels.h"
#include "sprites/TomSprite.h"

namespace sim {

namespace {
// The solver's constants as the physics layer hands them over.
constexpr float kPtm = 32.0f;
constexpr float kSolverPi = 3.14159265359f;  // Box2D's own value of pi
constexpr float kGravity = -790.0f / kPtm;    // m/s^2
constexpr double kTimeEpsilon = 1e-6;         // the animations' "done" tolerance
}  // namespace

float HeroState::radiusPoints() const { return HeroModel::radius(scale); }

HeroModel::HeroModel(int level, HeroFrame frame) : _cap(candyCap(level)), _frame(std::move(frame)) {}

engine::Vec2 HeroModel::poseCentre(engine::Vec2 position, float scale) const {
    // Node::getNodeToParentTransform and getNodeToWorldTransform, step by step.
    const engine::Vec2 anchor(_frame.anchor.x * _frame.content.width, _frame.anchor.y * _frame.content.height);
    engine::Affine t = engine::Affine::translation(position.x, position.y);
    if (scale != 1.0f) t = t * engine::Affine::scaling(scale, scale);
    if (anchor.x != 0.0f || anchor.y != 0.0f) t = t * engine::Affine::translation(-anchor.x, -anchor.y);
    for (const engine::Affine& p : _frame.parents) t = p * t;
    return t.apply(engine::Vec2(_frame.content.width * 0.5f, _frame.content.height * 0.5f));
}

engine::Vec2 HeroModel::nodePosition(engine::Vec2 centre) const { return _frame.parentWorldToNode.apply(centre); }

float HeroModel::targetScale(int score) const {
    const int counted = std::min(score, _cap);
    return static_cast<float>(counted) * TomSprite::SCALE_PER_CANDY + TomSprite::SCALE_START;
}

float HeroModel::mass(float scale) {
    // density x PTM^2, then density * pi * r * r from left to right, as the solver does.
    const float density = GameMaterial::DENSITY * kPtm * kPtm;
    const float r = (TOM_BODY_RADIUS * std::fabs(scale)) / kPtm;
    return density * kSolverPi * r * r;
}

float HeroModel::inverseMass(float scale) { return 1.0f / mass(scale); }

HeroState HeroModel::firstRunningFrame() const {
    HeroState s;
    // BaseLevelScene puts his node at the visible centre, 341 on every
    // screen; his body starts where the node's transform puts the centre.
    s.scale = TomSprite::SCALE_START;
    const engine::Vec2 centre = poseCentre(engine::Vec2(BaseLevelScene::TOM_X, 341.0f), s.scale);
    s.x = centre.x / kPtm;
    s.y = centre.y / kPtm;
    s.v = 0.0f;
    s.score = 0;
    // Only the physics step of this frame sees gravity: the tap and the cap
    // come before the run is under way.
    const float h = kFrame;
    const float m = mass(s.scale);
    const float im = 1.0f / m;
    s.v += (h * im) * ((1.0f * m) * kGravity + 0.0f);
    s.y += h * s.v;
    return s;
}

void HeroModel::frame(HeroState& s, bool tap) const {
    // 1. input: the jump impulse over the mass of the scale the body was built with.
    if (tap) {
        const float impulse = static_cast<float>(std::min(s.score, _cap)) * TomSprite::JUMP_IMPULSE_PER_CANDY +
                              TomSprite::JUMP_IMPULSE;
        s.v += inverseMass(s.scale) * (impulse / kPtm);
    }
    // 2. the level's update: the upward speed is capped (in points per second).
    float vy = s.v * kPtm;
    if (std::isnan(vy) || vy >= TomSprite::MAX_RISE_SPEED) vy = TomSprite::MAX_RISE_SPEED;
    s.v = vy / kPtm;
    // 3. animations: the growth.
    const float oldScale = s.scale;
    if (s.growing) {
        s.growElapsed += static_cast<double>(kFrame);
        const double duration = static_cast<double>(TomSprite::GROWTH_SECONDS);
        if (s.growElapsed + kTimeEpsilon >= duration) {
            s.scale = s.growTo;
            s.growing = false;
        } else {
            const float t = static_cast<float>(s.growElapsed / duration);
            s.scale = s.growFrom + (s.growTo - s.growFrom) * t;
        }
    }
    // 4. physics: the body takes the scale (and the mass); when the node's
    // transform at the new scale puts the centre elsewhere than it did at the
    // old one, the body is put there; then one solver step.
    if (s.scale != oldScale) {
        const engine::Vec2 node = nodePosition(engine::Vec2(s.x * kPtm, s.y * kPtm));
        const engine::Vec2 now = poseCentre(node, s.scale);
        const engine::Vec2 before = poseCentre(node, oldScale);
        if (now.x != before.x || now.y != before.y) {
            s.x = now.x / kPtm;
            s.y = now.y / kPtm;
        }
    }
    const float h = kFrame;
    const float m = mass(s.scale);
    const float im = 1.0f / m;
    s.v += (h * im) * ((1.0f * m) * kGravity + 0.0f);
    s.y += h * s.v;
}

void HeroModel::eat(HeroState& s) const {
    s.score += 1;
    s.growing = true;
    s.growFrom = s.scale;
    s.growTo = targetScale(s.score);
    s.growElapsed = 0.0;
}

}  // namespace sim
