/*
 * Builds the test sheet in code, pixels and plist text alike, so a picture test knows which colour
 * belongs at each point. The fixture takes three steps: SetUp saves the asset root, loadTestSheet
 * writes the sheet to a temporary folder and points the root there, and useOffscreen hands the
 * scene controller a view to draw into. TearDown undoes these. The controller owns the view; the
 * fixture keeps a plain pointer to it.
 */
#include "desktop_support.h"

#include <cstdio>
#include <cstdlib>

#include <SDL_image.h>

#include "engine/fonts.h"

using namespace engine;

namespace desktoptest {

namespace {
// No sound card is needed: the mixer runs on SDL's dummy driver unless the
// environment already names one.
const bool kDummyAudio = [] { return ::setenv("SDL_AUDIODRIVER", "dummy", 0) == 0; }();
}  // namespace

namespace {

// Steps down by pitch, since a row may be padded beyond its pixels, and across by 4 bytes, so the
// surface must have 32 bits a pixel. Nothing checks bounds: x and y must lie inside it.
void put(SDL_Surface* s, int x, int y, Color4B c) {
    auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
    const Uint32 pixel = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
    SDL_memcpy(row + x * 4, &pixel, 4);
}

// Takes upright coordinates with y running down. In a 16 x 8 picture (7, 3) is red, (8, 3) green,
// (7, 4) blue and (8, 4) white.
Color4B quadrant(int ux, int uy, int w, int h) {
    const bool left = ux < w / 2, top = uy < h / 2;
    if (top) return left ? kRed : kGreen;
    return left ? kBlue : kWhite;
}

}  // namespace

// The strings go into the XML unescaped, so a name must not hold & or <. A rotated frame still
// gives its upright size: "turned" says 16 x 8 though it fills 8 x 16 in the texture.
std::string frameEntry(const std::string& name, const std::string& rect, bool rotated, const std::string& offset,
                       const std::string& source) {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string><key>offset</key><string>" +
           offset + "</string><key>rotated</key>" + (rotated ? "<true/>" : "<false/>") +
           "<key>sourceSize</key><string>" + source + "</string></dict>";
}

// The size is 64 x 32 whatever texture is named; the test with a 32 x 32 picture relies on that
// mismatch.
std::string sheetText(const std::string& frames, const std::string& texture) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
           "<key>size</key><string>{64,32}</string><key>textureFileName</key><string>" +
           texture + "</string></dict></dict></plist>";
}

void writeTestSheet(const enginetest::TempDir& dir) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    // "quad" upright at (0,0) 16x8.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) put(s, x, y, quadrant(x, y, 16, 8));
    // "turned": upright 16x8 stored turned clockwise at (20,0), occupying 8x16.
    // Upright (ux, uy) goes to stored (H-1-uy, ux).
    for (int uy = 0; uy < 8; ++uy)
        for (int ux = 0; ux < 16; ++ux) put(s, 20 + (8 - 1 - uy), ux, quadrant(ux, uy, 16, 8));
    // "trimmed": 8x8 yellow at (32,0).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) put(s, 32 + x, y, kYellow);
    // "white" 4x4 at (44,0), "bar" 20x4 grey at (32,20), "fill" 20x4 green at (32,26).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) put(s, 44 + x, y, kWhite);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 20; ++x) {
            put(s, 32 + x, 20 + y, Color4B(128, 128, 128, 255));
            put(s, 32 + x, 26 + y, kGreen);
        }
    IMG_SavePNG(s, dir.file("test.png").c_str());
    SDL_FreeSurface(s);

    dir.write("test.plist",
              sheetText(frameEntry("quad", "{{0,0},{16,8}}", false, "{0,0}", "{16,8}") +
                            frameEntry("turned", "{{20,0},{16,8}}", true, "{0,0}", "{16,8}") +
                            frameEntry("trimmed", "{{32,0},{8,8}}", false, "{6,-4}", "{32,32}") +
                            frameEntry("white", "{{44,0},{4,4}}", false, "{0,0}", "{4,4}") +
                            frameEntry("bar", "{{32,20},{20,4}}", false, "{0,0}", "{20,4}") +
                            frameEntry("fill", "{{32,26},{20,4}}", false, "{0,0}", "{20,4}"),
                        "test.png"));
    // No gone.png is written here: a test copies test.png to that name before it adds this sheet.
    dir.write("gone.plist", sheetText(frameEntry("missing", "{{0,0},{4,4}}", false, "{0,0}", "{4,4}"), "gone.png"));
}

// The bound is inclusive and holds for each channel, alpha too: with tolerance 4, 128 matches 124
// to 132.
bool near(Color4B a, Color4B b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

std::string describe(Color4B c) {
    char text[48];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
    return text;
}

void DesktopTest::SetUp() {
    EngineTest::SetUp();
    platform::installTextMeasurer(kTestFontFamilies);
    _oldAssetRoot = FileUtils::instance().getAssetRoot();
}

void DesktopTest::TearDown() {
    SpriteFrameCache::instance().removeAll();
    FileUtils::instance().setAssetRoot(_oldAssetRoot);
    FileUtils::instance().setSearchPaths({});
    setLogQuiet(false);
    _view = nullptr;
    EngineTest::TearDown();
    _assets.reset();
}

// The pointer is taken before the move empties the unique_ptr. Another call installs a new view,
// so use the latest pointer.
desktop::OffscreenView* DesktopTest::useOffscreen(Size frame, Size design) {
    SceneController& controller = SceneController::instance();
    controller.setDesignResolutionSize(design.width, design.height, ResolutionPolicy::FILL_AND_CROP);
    auto view = std::make_unique<desktop::OffscreenView>(frame);
    _view = view.get();
    controller.setView(std::move(view));
    return _view;
}

// Does nothing unless the variable names a folder, which must already exist. A failed save is
// ignored and fails no test.
void DesktopTest::keepPicture(const std::string& name) const {
    const char* folder = std::getenv("PELMORA_TEST_PICTURES");
    if (folder && *folder && _view) _view->savePng(std::string(folder) + "/" + name + ".png");
}

// The files must be written and the root set before the sheet is looked up by its bare name.
void DesktopTest::loadTestSheet() {
    _assets = std::make_unique<enginetest::TempDir>("desktop-sheet");
    writeTestSheet(*_assets);
    FileUtils::instance().setAssetRoot(_assets->path().string());
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("test.plist"));
}

}  // namespace desktoptest

// Fonts and SDL are released once at the end, so that the leak checker sees what is ours.
namespace {
class DesktopEnvironment : public ::testing::Environment {
public:
    void TearDown() override { engine::platform::shutdown(); }
};
// The initialiser registers the environment before main runs; GoogleTest then owns and deletes the
// object.
const auto* g_environment = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);
}  // namespace
