#pragma once
// Text labels in the system font.

#include <cstdint>
#include <string>

#include "engine/node.h"

namespace engine {

enum class TextAlignment { LEFT, CENTER, RIGHT };
enum class VerticalAlignment { TOP, CENTER, BOTTOM };

/// Measures text for labels without a box. The desktop front end installs one
/// that uses the real fonts; without it a simple estimate is used.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    /// Size in points of `text` at `fontSize` points on one line.
    virtual Size measure(const std::string& text, float fontSize) = 0;
    static void install(TextMeasurer* measurer);  ///< not owned; null restores the estimate
    static TextMeasurer* installed();
};

class Label : public Node {
public:
    /// A label in the system font. With a non-zero box the text wraps within it.
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static Label* createWithSystemFont(const std::string& text, float fontSize, Size box = Size());
    virtual bool initWithSystemFont(const std::string& text, float fontSize, Size box);

    const std::string& getString() const { return _text; }
    void setString(const std::string& text);
    float getSystemFontSize() const { return _fontSize; }
    void setSystemFontSize(float size);
    Color4B getTextColor() const { return _textColor; }
    void setTextColor(Color4B color);
    /// The box the text wraps in; (0, 0) for none.
    Size getDimensions() const { return _box; }
    void setDimensions(float width, float height);
    TextAlignment getHorizontalAlignment() const { return _hAlign; }
    void setHorizontalAlignment(TextAlignment a);
    VerticalAlignment getVerticalAlignment() const { return _vAlign; }
    void setVerticalAlignment(VerticalAlignment a);
    /// An outline `width` points wide (> 0) in `color` around the glyphs,
    /// drawn under them, so that the text reads on any background. It spills
    /// out of the content size, which stays the text's own.
    void enableOutline(Color4B color, float width);
    void disableOutline();
    float getOutlineWidth() const { return _outlineWidth; }  ///< points; 0 for none
    Color4B getOutlineColor() const { return _outlineColor; }

    /// Unique for the life of the process; renderers key their caches by it.
    std::uint64_t getUniqueId() const { return _uniqueId; }
    /// Changes whenever what the label draws changes (text, size, colours, box, alignment, outline).
    unsigned getRevision() const { return _revision; }

    void draw(Renderer& renderer, const Affine& nodeToWorld, std::uint8_t displayedOpacity) override;

protected:
    Label();

private:
    void changed();

    std::string _text;
    float _fontSize = 12.0f;
    Color4B _textColor;
    Size _box;
    TextAlignment _hAlign = TextAlignment::LEFT;
    VerticalAlignment _vAlign = VerticalAlignment::TOP;
    float _outlineWidth = 0.0f;
    Color4B _outlineColor;
    std::uint64_t _uniqueId;
    unsigned _revision = 0;
};

}  // namespace engine
