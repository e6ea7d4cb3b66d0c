#pragma once
// Still scenery: the clouds of the ceiling, the ground tile of the floor and
// the finish flag.

#include <string>

#include "engine/label.h"
#include "engine/sprite.h"

class CloudSprite : public engine::Sprite {
public:
    /// Null when the cloud picture is not loaded.
    static CloudSprite* create();
    bool init() override;

protected:
    CloudSprite() = default;
};

/// The floor picture of a slide; the slide gives it its body.
class GroundSprite : public engine::Sprite {
public:
    /// Null when the frame is not loaded.
    static GroundSprite* create(const std::string& frameName);
    using engine::Sprite::init;
    virtual bool init(const std::string& frameName);

protected:
    GroundSprite() = default;
};

/// A pole with a cloth and a label; the hero passes through it to end the level.
class FlagSprite : public engine::Sprite {
public:
    static constexpr float TEXT_SECONDS = 0.5f;

    /// Null when the pole or cloth picture is not loaded.
    static FlagSprite* create();
    bool init() override;

    /// The cloth (without the pole); it carries the label.
    virtual engine::Sprite* getFlag();
    /// Replaces the label's text with a 1 s animation: out, the change, back in.
    virtual void setText(const std::string& text);
    /// The middle step of setText: an empty text leaves the old one.
    virtual void onSettingText(engine::Label* label, const std::string& text);

    engine::Sprite* getPole() const { return _pole; }
    engine::Label* getLabel() const { return _label; }

protected:
    FlagSprite() = default;

private:
    engine::Sprite* _pole = nullptr;
    engine::Sprite* _flag = nullptr;
    engine::Label* _label = nullptr;
};
