/*
 * Keeps a text node's content size and revision number in step with what it shows. Setters that
 * can alter the size end in changed(), which bumps the revision and works out the size again.
 * Colour, alignment and outline only bump the revision. Sizes come from the installed measurer, or
 * from a rough estimate when there is none, and draw() hands the label itself to the renderer.
 */
#include "engine/label.h"

#include <algorithm>

#include "engine/renderer.h"

namespace engine {

namespace {
// Not owned: install() only stores the pointer. Labels sized before an install keep their size
// until their next changed().
TextMeasurer* g_measurer = nullptr;
// Ids only grow, so a label allocated at a freed one's address still gets a different id.
std::uint64_t g_nextLabelId = 1;

/// Without real fonts: Latin glyphs about 0.55 em wide, CJK ones a full em.
Size estimate(const std::string& text, float fontSize) {
    float width = 0.0f;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Sequence length from the UTF-8 lead byte: 0xE4 >> 4 is 0xE, so 3. A stray or invalid
        // byte counts as 1, which keeps the loop moving.
        const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // At size 20, one ASCII letter and one three-byte character give 11 + 20 = 31.
        width += fontSize * (length >= 3 ? 1.0f : 0.55f);
        i += static_cast<std::size_t>(length);
    }
    return Size(width, fontSize * 1.2f);
}
}  // namespace

void TextMeasurer::install(TextMeasurer* measurer) { g_measurer = measurer; }
TextMeasurer* TextMeasurer::installed() { return g_measurer; }

Label::Label() : _uniqueId(g_nextLabelId++) {}

Label* Label::createWithSystemFont(const std::string& text, float fontSize, Size box) {
    Label* label = new (std::nothrow) Label();
    return adoptCreated(label, label && label->initWithSystemFont(text, fontSize, box));
}

bool Label::initWithSystemFont(const std::string& text, float fontSize, Size box) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _text = text;
    // A size of zero or below falls back to 12 here, whereas setSystemFontSize() ignores it.
    _fontSize = fontSize > 0 ? fontSize : 12.0f;
    _box = box;
    // Last, because it reads the text, the font size and the box.
    changed();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    changed();
}

void Label::setSystemFontSize(float size) {
    if (size <= 0 || size == _fontSize) return;
    _fontSize = size;
    changed();
}

void Label::setTextColor(Color4B color) {
    if (color == _textColor) return;
    _textColor = color;
    ++_revision;
}

void Label::setDimensions(float width, float height) {
    // A zero on either side turns the box off: with (200, 0), changed() sizes from the text.
    _box = Size(std::max(0.0f, width), std::max(0.0f, height));
    changed();
}

void Label::setHorizontalAlignment(TextAlignment a) {
    _hAlign = a;
    ++_revision;
}

void Label::setVerticalAlignment(VerticalAlignment a) {
    _vAlign = a;
    ++_revision;
}

void Label::enableOutline(Color4B color, float width) {
    // Written as a negation so that NaN also counts as no outline.
    if (!(width > 0.0f)) {
        disableOutline();
        return;
    }
    if (width == _outlineWidth && color == _outlineColor) return;
    _outlineWidth = width;
    _outlineColor = color;
    ++_revision;
}

void Label::disableOutline() {
    if (_outlineWidth == 0.0f) return;
    _outlineWidth = 0.0f;
    ++_revision;
}

void Label::changed() {
    ++_revision;
    if (_box.width > 0 && _box.height > 0) {
        setContentSize(_box);
    } else if (_text.empty()) {
        // Empty text keeps the height of a line: size 20 gives 0 by 24.
        setContentSize(Size(0, _fontSize * 1.2f));
    } else {
        setContentSize(g_measurer ? g_measurer->measure(_text, _fontSize) : estimate(_text, _fontSize));
    }
}

void Label::draw(Renderer& renderer, const Affine& nodeToWorld, std::uint8_t displayedOpacity) {
    if (_text.empty() || displayedOpacity == 0) return;
    renderer.drawLabel(nodeToWorld, *this, displayedOpacity);
}

}  // namespace engine
