#pragma once
// Shared fixture of the desktop tests: an offscreen view installed in the
// scene controller, a small design area, and a test sheet drawn in the test.

#include <string>

#include <vector>

#include <SDL.h>

#include "engine/offscreen.h"
#include "engine/platform.h"
#include "engine_test_support.h"

namespace desktoptest {

/// The installed fonts the text tests expect: Latin in DejaVu Sans (its
/// condensed face first), Chinese in WenQuanYi Micro Hei.
inline const std::vector<std::string> kTestFontFamilies = {"DejaVu Sans Condensed", "DejaVu Sans",
                                                           "WenQuanYi Micro Hei"};

/// Colours of the test sheet's quadrant picture (upright).
constexpr engine::Color4B kRed(255, 0, 0, 255);      // top left
constexpr engine::Color4B kGreen(0, 255, 0, 255);    // top right
constexpr engine::Color4B kBlue(0, 0, 255, 255);     // bottom left
constexpr engine::Color4B kWhite(255, 255, 255, 255);  // bottom right
constexpr engine::Color4B kYellow(255, 255, 0, 255);
constexpr engine::Color4B kBlack(0, 0, 0, 255);

/// Writes test.png and test.plist into `dir`:
///  "quad"    16x8 upright, four coloured quadrants (see above)
///  "turned"  the same picture stored rotated a quarter turn clockwise
///  "trimmed" a yellow 8x8 picture trimmed out of a 32x32 source, offset (6, -4)
///  "white"   4x4 white; "bar" 20x4 grey; "fill" 20x4 green
/// and gone.plist, a sheet of one 4x4 frame "missing" whose texture gone.png
/// does not exist (a view that draws refuses the sheet).
void writeTestSheet(const enginetest::TempDir& dir);
/// The text of a 64x32 sheet of `frames` (frameEntry's) on `texture`.
std::string sheetText(const std::string& frames, const std::string& texture);
std::string frameEntry(const std::string& name, const std::string& rect, bool rotated, const std::string& offset,
                       const std::string& source);

/// True when two colours differ by at most `tolerance` in every channel.
bool near(engine::Color4B a, engine::Color4B b, int tolerance = 3);
std::string describe(engine::Color4B c);

class DesktopTest : public enginetest::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Installs an offscreen view of `frame` pixels for a design area of `design` points.
    engine::desktop::OffscreenView* useOffscreen(engine::Size frame, engine::Size design);
    /// Loads the test sheet (test.plist) from a fresh temporary asset root.
    void loadTestSheet();
    /// Draws one frame of the controller (its running scene into the view).
    void drawFrame() { engine::SceneController::instance().step(1.0f / 60.0f); }
    engine::Color4B pixel(int x, int y) const { return _view->pixelAt(x, y); }
    /// With PELMORA_TEST_PICTURES=<folder> set, writes the last frame there as <name>.png (to look at).
    void keepPicture(const std::string& name) const;

    engine::desktop::OffscreenView* _view = nullptr;
    std::unique_ptr<enginetest::TempDir> _assets;
    std::string _oldAssetRoot;
};

}  // namespace desktoptest
