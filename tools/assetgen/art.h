#pragma once
// Every picture of the game, drawn with cairo in design points.

#include <vector>

#include "draw.h"
#include "slides/SlideLayout.h"

namespace assetgen {

/// The frames of the common sheet, in the order of COMMON_FRAMES.
std::vector<FrameArt> commonFrameArts();

/// The icons of the installable page (192 and 512 pixels, plain and maskable),
/// one point to the pixel, named by their file names.
std::vector<FrameArt> iconArts();

/// The sizes of the desktop icon theme that the menus and launchers ask for,
/// in pixels: 16 to 24 for lists and panels, 32 and 48 for menus, 64 and up
/// for launchers, docks and software centres.
inline constexpr int kThemeIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
/// The desktop's icons as the icon theme lays them out: "<n>x<n>/apps/<name>.png",
/// one for each of kThemeIconSizes. The small ones show only Tom's face.
std::vector<FrameArt> themeIconArts(const std::string& name);

/// The ground picture of one slide, drawn from its floor polygons. Fails
/// (returns false, sets `error`) when the floor cannot be drawn as a picture.
bool groundFrameArt(const SlideLayout& layout, FrameArt& art, std::string& error);

// The pieces, for the frame lists and the preview.
enum class Mood { Normal, BlackOut, Happy, Sorrow };
void drawTom(cairo_t* cr, double cx, double cy, double r, Mood mood);
void drawCandy(cairo_t* cr, int type, double cx, double cy, double r);
void drawObstacle(cairo_t* cr, bool orange);
void drawCloud(cairo_t* cr);
void drawFlagPole(cairo_t* cr);
void drawFlag(cairo_t* cr);
void drawFoundation(cairo_t* cr);
/// Tints what lies in the current clip by a level's foundation tint, as the
/// engine tints a sprite: every channel times the tint's (white: nothing).
void tintAsTheLevelDoes(cairo_t* cr, int level);

// HUD and dialogs (art_ui.cpp).
void drawSlider(cairo_t* cr);
void drawSliderBar(cairo_t* cr);
void drawSliderBall(cairo_t* cr);
void drawSoundButton(cairo_t* cr, bool sound, bool pressed);
void drawPanelLevel(cairo_t* cr);
void drawPanelTip(cairo_t* cr);
void drawPanelTipIcon(cairo_t* cr);
void drawPanelMessage(cairo_t* cr);
void drawButton(cairo_t* cr, bool pressed);

// Shared look.
namespace palette {
inline constexpr Rgb kSky = rgb(135, 206, 250);
inline constexpr Rgb kInk = rgb(58, 36, 30);  ///< the cartoon outline colour
inline constexpr Rgb kTomLight = rgb(255, 226, 120);
inline constexpr Rgb kTom = rgb(255, 178, 52);
inline constexpr Rgb kTomShade = rgb(228, 116, 32);
inline constexpr Rgb kCheek = rgb(255, 110, 110);
inline constexpr Rgb kEarth = rgb(170, 106, 60);
inline constexpr Rgb kEarthDark = rgb(140, 84, 46);
inline constexpr Rgb kGrass = rgb(118, 204, 64);
inline constexpr Rgb kGrassLight = rgb(170, 232, 92);
inline constexpr Rgb kGrassDark = rgb(62, 148, 46);
inline constexpr Rgb kPanel = rgb(84, 50, 34);
inline constexpr Rgb kPanelDeep = rgb(62, 34, 22);
inline constexpr Rgb kPanelBorder = rgb(226, 160, 86);
inline constexpr Rgb kButton = rgb(70, 176, 70);
inline constexpr Rgb kButtonDeep = rgb(36, 116, 44);
}  // namespace palette

}  // namespace assetgen
