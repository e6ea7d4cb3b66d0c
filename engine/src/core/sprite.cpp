/*
 * Reads property-list sprite sheets into named frames and lets sprites draw them. A sheet name is
 * resolved to a path, the text is parsed into a separate map, the running renderer prepares the
 * texture, and only then are the frames merged into the shared cache. Sprites look a frame up by
 * name and keep a raw pointer into that cache, so a sheet has to be added before sprites are made
 * from it, and the cache must outlast their drawing. Checking a sheet takes the same reading path
 * but stores nothing.
 */
#include "engine/sprite.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include <tinyxml2.h>

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/scene_controller.h"
#include "engine/view.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// The scan patterns below match braces and commas literally, so "{ 1 , 2 }" has to become "{1,2}"
// first. The text must not be null.
std::string withoutSpaces(const char* text) {
    std::string s;
    for (const char* p = text; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') s += *p;
    return s;
}

// Pixel numbers of a sheet: finite, and no larger than any texture can be.
constexpr float kLargestPixel = 65536.0f;
// The %f conversion also accepts "inf" and "nan", hence the finite test. Negative numbers pass, so
// callers that need a positive size or origin test for it themselves.
bool sane(float v) { return std::isfinite(v) && std::fabs(v) <= kLargestPixel; }

bool parsePair(const char* text, float& a, float& b) {
    const std::string s = withoutSpaces(text);
    int used = 0;
    // %n is not counted in the result and is stored only once the closing brace has matched.
    // "{10,20}" gives 2 with used at 7, the full length; "{10,20" also gives 2 but leaves used at
    // 0, and "{10,20}x" stops at 7 of 8, so both are refused. On failure a and b may already have
    // been overwritten.
    return std::sscanf(s.c_str(), "{%f,%f}%n", &a, &b, &used) == 2 && used == static_cast<int>(s.size()) &&
           sane(a) && sane(b);
}

// Expects "{{x,y},{w,h}}" and, unlike parsePair, leaves the output untouched on failure.
bool parseRect(const char* text, Rect& r) {
    const std::string s = withoutSpaces(text);
    int used = 0;
    float x, y, w, h;
    if (std::sscanf(s.c_str(), "{{%f,%f},{%f,%f}}%n", &x, &y, &w, &h, &used) != 4 ||
        used != static_cast<int>(s.size()) || !sane(x) || !sane(y) || !sane(w) || !sane(h))
        return false;
    r = Rect(x, y, w, h);
    return true;
}

/// The value element that follows <key>name</key> in a dict, or null.
const tinyxml2::XMLElement* dictValue(const tinyxml2::XMLElement* dict, const char* name) {
    // Only direct children are visited, so a key of a nested dictionary never matches; of
    // duplicate keys the first wins. The element returned can be of any type, which is why callers
    // compare its name before using it.
    for (const tinyxml2::XMLElement* key = dict->FirstChildElement("key"); key;
         key = key->NextSiblingElement("key")) {
        const char* text = key->GetText();
        if (text && std::strcmp(text, name) == 0) return key->NextSiblingElement();
    }
    return nullptr;
}

// Null means the key is absent or its value is not a string, while an empty string element gives
// "". The pointer belongs to the XML document and is valid only as long as that lives.
const char* stringValue(const tinyxml2::XMLElement* dict, const char* name) {
    const tinyxml2::XMLElement* v = dictValue(dict, name);
    if (!v || std::strcmp(v->Name(), "string") != 0) return nullptr;
    return v->GetText() ? v->GetText() : "";
}

}  // namespace

// Converts pixels to points: a source width of 200 at a content scale factor of 2 gives 100. The
// factor must not be zero.
Size frameSizeInPoints(const SpriteFrame& frame) {
    const float scale = SceneController::instance().getContentScaleFactor();
    return Size(frame.sourceSize.width / scale, frame.sourceSize.height / scale);
}

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

// The output map is replaced only after the whole sheet has passed; on failure it stays as it was
// and error says why, without the sheet's path, which readSheet puts in front.
bool SpriteFrameCache::parseSheet(const std::string& xmlText, const std::string& sheetPath,
                                  std::map<std::string, SpriteFrame>& frames, std::string& error) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xmlText.data(), xmlText.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("not valid XML (") + (doc.ErrorStr() ? doc.ErrorStr() : "parse error") + ")";
        return false;
    }
    const tinyxml2::XMLElement* plist = doc.FirstChildElement("plist");
    const tinyxml2::XMLElement* root = plist ? plist->FirstChildElement("dict") : nullptr;
    if (!root) {
        error = "not a property list (no <plist><dict>)";
        return false;
    }
    const tinyxml2::XMLElement* metadata = dictValue(root, "metadata");
    if (!metadata || std::strcmp(metadata->Name(), "dict") != 0) {
        error = "no metadata dictionary";
        return false;
    }
    const char* textureName = stringValue(metadata, "textureFileName");
    if (!textureName || !*textureName) {
        error = "metadata names no textureFileName";
        return false;
    }
    if (!FileUtils::isSafeRelativeName(textureName)) {
        error = std::string("texture name \"") + textureName + "\" is not a plain relative name";
        return false;
    }
    // The texture's size bounds every frame: without it nothing could be checked.
    Size textureSize;
    const char* size = stringValue(metadata, "size");
    if (!size) {
        error = "metadata gives no texture size";
        return false;
    }
    float tw, th;
    if (!parsePair(size, tw, th) || tw <= 0 || th <= 0) {
        error = std::string("metadata size \"") + size + "\" is malformed";
        return false;
    }
    textureSize = Size(tw, th);
    // The texture is looked for beside the sheet, not through the search path: "ui/a.plist" naming
    // "a.png" gives "ui/a.png".
    const std::string texturePath = (fs::path(sheetPath).parent_path() / textureName).string();

    const tinyxml2::XMLElement* frameDict = dictValue(root, "frames");
    if (!frameDict || std::strcmp(frameDict->Name(), "dict") != 0) {
        error = "no frames dictionary";
        return false;
    }
    std::map<std::string, SpriteFrame> parsed;
    for (const tinyxml2::XMLElement* key = frameDict->FirstChildElement("key"); key;
         key = key->NextSiblingElement("key")) {
        const char* name = key->GetText();
        const tinyxml2::XMLElement* entry = key->NextSiblingElement();
        if (!name || !*name || !entry || std::strcmp(entry->Name(), "dict") != 0) {
            error = std::string("frame \"") + (name ? name : "") + "\" has no dictionary";
            return false;
        }
        SpriteFrame f;
        f.name = name;
        f.texturePath = texturePath;
        f.textureSize = textureSize;
        const char* rect = stringValue(entry, "frame");
        if (!rect || !parseRect(rect, f.rect) || f.rect.size.width <= 0 || f.rect.size.height <= 0 ||
            f.rect.origin.x < 0 || f.rect.origin.y < 0) {
            error = std::string("frame \"") + name + "\" has no valid frame rectangle";
            return false;
        }
        const tinyxml2::XMLElement* rotated = dictValue(entry, "rotated");
        // The value is the element's own name, as in <true/>. A missing key or any other element
        // means not rotated.
        f.rotated = rotated && std::strcmp(rotated->Name(), "true") == 0;
        if (const char* offset = stringValue(entry, "offset")) {
            if (!parsePair(offset, f.offset.x, f.offset.y)) {
                error = std::string("frame \"") + name + "\" has a malformed offset";
                return false;
            }
        }
        // Default for sheets that give no sourceSize; it has to be set before the optional value
        // is read over it.
        f.sourceSize = f.rect.size;
        if (const char* source = stringValue(entry, "sourceSize")) {
            if (!parsePair(source, f.sourceSize.width, f.sourceSize.height) || f.sourceSize.width <= 0 ||
                f.sourceSize.height <= 0) {
                error = std::string("frame \"") + name + "\" has a malformed sourceSize";
                return false;
            }
        }
        // The rectangle holds the upright size, but a rotated frame lies on its side in the
        // texture. A 30 by 50 frame at x 100 then reaches x 150, not 130, and is refused in a
        // texture 140 wide.
        const float w = f.rotated ? f.rect.size.height : f.rect.size.width;
        const float h = f.rotated ? f.rect.size.width : f.rect.size.height;
        if (f.rect.origin.x + w > textureSize.width || f.rect.origin.y + h > textureSize.height) {
            error = std::string("frame \"") + name + "\" lies outside the texture";
            return false;
        }
        // A name repeated within one sheet keeps its last entry.
        parsed[f.name] = f;
    }
    frames = std::move(parsed);
    return true;
}

// MISSING is kept for a name that resolves to no file; a refused name, an unreadable file and a
// malformed sheet all count as BROKEN.
SpriteFrameCache::SheetCheck SpriteFrameCache::readSheet(const std::string& sheetName, std::string& path,
                                                         std::map<std::string, SpriteFrame>& frames,
                                                         std::string& error) {
    if (!FileUtils::isSafeRelativeName(sheetName)) {
        error = "sheet \"" + sheetName + "\": refused, not a plain relative name";
        return SheetCheck::BROKEN;
    }
    path = FileUtils::instance().fullPathForFilename(sheetName);
    if (path.empty()) {
        error = "sheet " + sheetName + ": file not found in the search path";
        return SheetCheck::MISSING;
    }
    const std::optional<std::string> text = FileUtils::readFile(path);
    if (!text) {
        error = "sheet " + path + ": cannot be read";
        return SheetCheck::BROKEN;
    }
    if (!parseSheet(*text, path, frames, error)) {
        error = "sheet " + path + ": " + error;
        return SheetCheck::BROKEN;
    }
    return SheetCheck::FINE;
}

namespace {
// Null while there is no view. Callers then skip the texture step and judge the sheet by its text
// alone.
Renderer* runningRenderer() {
    View* view = SceneController::instance().getView();
    return view ? view->getRenderer() : nullptr;
}
}  // namespace

SpriteFrameCache::SheetCheck SpriteFrameCache::checkSheet(const std::string& sheetName, std::string& error) const {
    std::string path;
    std::map<std::string, SpriteFrame> frames;
    const SheetCheck read = readSheet(sheetName, path, frames, error);
    // A sheet with an empty frames dictionary is FINE, but has no frame to take a texture path
    // from.
    if (read != SheetCheck::FINE || frames.empty()) return read;
    // parseSheet gives all frames of a sheet the same texture path and size, so the first one
    // stands for the rest.
    const SpriteFrame& any = frames.begin()->second;
    Renderer* renderer = runningRenderer();
    if (renderer && !renderer->checkTextureFile(any.texturePath, any.textureSize, error)) {
        error = "sheet " + path + ": " + error;
        return SheetCheck::BROKEN;
    }
    return SheetCheck::FINE;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheetName) {
    // Sheets are remembered by the name asked for, not the resolved path. A failed sheet is not
    // remembered, so a later call tries it again.
    if (_loadedSheets.count(sheetName)) return true;
    std::string path, error;
    std::map<std::string, SpriteFrame> frames;
    bool ok = readSheet(sheetName, path, frames, error) == SheetCheck::FINE;
    // The texture is loaded now by whoever will draw it: a broken picture is
    // as much a broken sheet as broken text, not a game of invisible sprites.
    if (ok && !frames.empty()) {
        const SpriteFrame& any = frames.begin()->second;
        Renderer* renderer = runningRenderer();
        if (renderer && !renderer->prepareTexture(any.texturePath, any.textureSize, error)) {
            error = "sheet " + path + ": " + error;
            ok = false;
        }
    }
    if (!ok) {
        logError("sprites", error);
        _lastError = error;
        return false;
    }
    // When two sheets share a frame name, the later one wins. Sprites already holding that frame
    // draw the new picture but keep the content size worked out when it was set.
    for (auto& [name, frame] : frames) {
        auto it = _frames.find(name);
        if (it != _frames.end()) {
            *it->second = frame;  // keep the address: sprites hold it
        } else {
            _frames.emplace(name, std::make_unique<SpriteFrame>(frame));
        }
    }
    _loadedSheets[sheetName] = path;
    return true;
}

bool SpriteFrameCache::isSheetLoaded(const std::string& sheetName) const { return _loadedSheets.count(sheetName) > 0; }

// The cache owns the frame: the pointer stays good when more sheets are added, until removeAll. An
// unknown name gives null and is not logged here.
const SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& frameName) const {
    const auto it = _frames.find(frameName);
    return it == _frames.end() ? nullptr : it->second.get();
}

// Frees the frames that sprites point to, so no sprite may draw its old frame afterwards. The
// sheet list has to be emptied as well, or adding a sheet again would return early with no frames
// behind it.
void SpriteFrameCache::removeAll() {
    _frames.clear();
    _loadedSheets.clear();
    _lastError.clear();
}

// --- Sprite ------------------------------------------------------------------------

namespace {
void reportMissingFrame(const std::string& name) {
    // Lives as long as the program, so each missing name is logged once however often it is asked
    // for, even after the cache is emptied.
    static std::set<std::string> reported;
    if (reported.insert(name).second)
        logError("sprites", name.empty() ? "a sprite was asked for an empty frame name"
                                         : "frame not found in any loaded sheet: " + name);
}
}  // namespace

Sprite* Sprite::create() {
    // A failed allocation gives null here instead of throwing, and the test before init keeps it
    // from being called on null.
    Sprite* sprite = new (std::nothrow) Sprite();
    return adoptCreated(sprite, sprite && sprite->init());
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    Sprite* sprite = new (std::nothrow) Sprite();
    return adoptCreated(sprite, sprite && sprite->initWithSpriteFrameName(frameName));
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _frame = nullptr;
    setContentSize(Size());
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    const SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!frame) {
        reportMissingFrame(frameName);
        return false;
    }
    // Has to come before the frame is set, because init clears the frame and the size.
    if (!Sprite::init()) return false;
    setSpriteFrame(frame);
    return true;
}

// An unknown name leaves the current frame and size in place.
bool Sprite::setSpriteFrame(const std::string& frameName) {
    const SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!frame) {
        reportMissingFrame(frameName);
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

// Null is allowed and gives an empty sprite of zero size. The size is computed once, here, so a
// later change of the content scale factor does not reach it.
void Sprite::setSpriteFrame(const SpriteFrame* frame) {
    _frame = frame;
    setContentSize(frame ? frameSizeInPoints(*frame) : Size());
}

void Sprite::draw(Renderer& renderer, const Affine& nodeToWorld, std::uint8_t displayedOpacity) {
    // Alpha comes from the opacity passed in, colour from the sprite itself; without a frame
    // nothing is drawn.
    if (_frame) renderer.drawSpriteFrame(nodeToWorld, *_frame, Color4B(getColor(), displayedOpacity));
}

}  // namespace engine
