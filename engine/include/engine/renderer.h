#pragma once
// What drawing needs. The core walks the scene graph; a renderer (the desktop
// front end's window or offscreen renderer) turns the calls into pixels.
// Transforms map a node's own space to world design points.

#include <cstdint>
#include <string>

#include "engine/math.h"

namespace engine {

class Label;
struct SpriteFrame;

class Renderer {
public:
    virtual ~Renderer() = default;

    /// A rectangle of `size` at the node's origin, in one colour (alpha included).
    virtual void drawColorRect(const Affine& nodeToWorld, Size size, Color4B color) = 0;
    /// The picture of `frame` filling its source size at the node's origin, with the
    /// trim offset applied. `region`, in points of the source size, limits what is
    /// drawn (empty: all). `tint` multiplies colours; its alpha is the opacity.
    virtual void drawSpriteFrame(const Affine& nodeToWorld, const SpriteFrame& frame, Color4B tint,
                                 const Rect& region = Rect()) = 0;
    /// A label's text laid out in its content box at the node's origin.
    virtual void drawLabel(const Affine& nodeToWorld, const Label& label, std::uint8_t opacity) = 0;

    /// Loads a sheet's texture file when the sheet is added, so that a missing,
    /// truncated or undecodable picture, or one smaller than the `pixels` its
    /// sheet gives, stops whoever adds the sheet instead of drawing nothing
    /// later; false with the reason in `error`, which names the file. A
    /// renderer that keeps no pictures accepts every file.
    virtual bool prepareTexture(const std::string& path, Size pixels, std::string& error) {
        (void)path;
        (void)pixels;
        (void)error;
        return true;
    }
    /// Looks at a texture file without decoding it: whether its header is one
    /// of a picture this renderer can load, and whether the size it gives is
    /// at least the `pixels` of its sheet; false with the reason in `error`,
    /// worded as prepareTexture words it. A renderer that keeps no pictures
    /// accepts every file.
    virtual bool checkTextureFile(const std::string& path, Size pixels, std::string& error) {
        (void)path;
        (void)pixels;
        (void)error;
        return true;
    }
};

}  // namespace engine
