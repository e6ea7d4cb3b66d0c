#pragma once
// Sprite frames, the sprite-frame cache and the sprite node.
//
// Sheets are XML property lists in the common sheet format:
//
//   <plist version="1.0"><dict>
//     <key>frames</key><dict>
//       <key>res/common/tom.png</key><dict>
//         <key>frame</key><string>{{x,y},{w,h}}</string>      pixels in the texture
//         <key>offset</key><string>{ox,oy}</string>           trimmed centre - source centre, y up
//         <key>rotated</key><true/> or <false/>
//         <key>sourceColorRect</key><string>{{x,y},{w,h}}</string>   (optional)
//         <key>sourceSize</key><string>{W,H}</string>          untrimmed size
//       </dict> ...
//     </dict>
//     <key>metadata</key><dict>
//       <key>format</key><integer>2</integer>
//       <key>size</key><string>{TW,TH}</string>
//       <key>textureFileName</key><string>common.png</string>   next to the sheet
//     </dict>
//   </dict></plist>
//
// `frame` gives the trimmed picture's upright width and height. A rotated
// frame is stored turned a quarter turn clockwise: it occupies h x w pixels at
// (x, y) of the texture, and its upright top-left pixel is the stored
// top-right one.

#include <map>
#include <memory>
#include <string>

#include "engine/node.h"

namespace engine {

struct SpriteFrame {
    std::string name;
    std::string texturePath;   ///< full path of the texture file
    Size textureSize;          ///< pixels, from the sheet's metadata
    Rect rect;                 ///< pixels in the texture; upright width and height
    bool rotated = false;
    Vec2 offset;               ///< pixels, y up
    Size sourceSize;           ///< pixels, untrimmed
};

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    /// Loads a sheet found through the file search path. A sheet already loaded
    /// is not loaded again. A missing or malformed sheet gives one message naming
    /// the file and what is wrong, adds no frame and returns false. So does a
    /// sheet whose texture the running view's renderer cannot load (missing,
    /// truncated, undecodable, or smaller than the sheet says).
    bool addSpriteFramesWithFile(const std::string& sheetName);
    bool isSheetLoaded(const std::string& sheetName) const;
    /// What the last sheet that could not be added said ("sheet <path>: <why>");
    /// empty while none has failed.
    const std::string& lastError() const { return _lastError; }

    enum class SheetCheck { FINE, MISSING, BROKEN };
    /// Looks at a sheet in the search path without loading it, in well under a
    /// millisecond: its description is read and checked as when it is added,
    /// and the running view's renderer reads its texture's header for the
    /// format and size, decoding no pixels. So a program can look at every
    /// sheet it may need when it starts instead of failing much later.
    /// MISSING when the search path has no such sheet; otherwise BROKEN with
    /// what addSpriteFramesWithFile would say in `error`, naming the file.
    /// A picture whose pixels are damaged past its header passes here and
    /// still fails when it is added.
    SheetCheck checkSheet(const std::string& sheetName, std::string& error) const;
    /// Null when no loaded sheet has the frame.
    const SpriteFrame* getSpriteFrameByName(const std::string& frameName) const;
    std::size_t frameCount() const { return _frames.size(); }
    /// Forgets every sheet and frame (tests and tools).
    void removeAll();

    /// Parses sheet text; `sheetPath` names the file in messages and places the texture.
    /// Returns false and sets `error` on a malformed sheet.
    static bool parseSheet(const std::string& xmlText, const std::string& sheetPath,
                           std::map<std::string, SpriteFrame>& frames, std::string& error);

private:
    static SheetCheck readSheet(const std::string& sheetName, std::string& path,
                                std::map<std::string, SpriteFrame>& frames, std::string& error);

    std::map<std::string, std::unique_ptr<SpriteFrame>> _frames;
    std::map<std::string, std::string> _loadedSheets;  // sheet name -> full path
    std::string _lastError;
};

class Sprite : public Node {
public:
    /// A sprite without a picture (content size 0 x 0).
    /// Autoreleased: the frame's pool releases it unless it is retained.
    static Sprite* create();
    /// Null when the frame is not in a loaded sheet (or the name is empty);
    /// autoreleased as create's.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    bool init() override;
    virtual bool initWithSpriteFrameName(const std::string& frameName);

    /// Replaces the picture; false (and nothing changes) when the frame is unknown.
    bool setSpriteFrame(const std::string& frameName);
    void setSpriteFrame(const SpriteFrame* frame);
    const SpriteFrame* getSpriteFrame() const { return _frame; }

    void draw(Renderer& renderer, const Affine& nodeToWorld, std::uint8_t displayedOpacity) override;

protected:
    Sprite() = default;

private:
    const SpriteFrame* _frame = nullptr;
};

/// Size in points of a frame at the current content scale.
Size frameSizeInPoints(const SpriteFrame& frame);

}  // namespace engine
