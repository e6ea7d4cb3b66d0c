// The app icons of the installable page and of the desktop's menu: Tom,
// happy, under a row of clouds above the grass, with a candy to reach for.
// Drawn in a 100-unit square.
#include <cmath>
#include <string>
#include <utility>

#include "art.h"

namespace assetgen {

using namespace palette;

namespace {

constexpr double kUnit = 100.0;

void drawIconScene(cairo_t* cr, bool fullBleed) {
    cairo_save(cr);
    if (fullBleed) {
        cairo_rectangle(cr, 0, 0, kUnit, kUnit);
    } else {
        // A launcher's plain icon: a rounded tile, corners left clear.
        roundRectPath(cr, 0, 0, kUnit, kUnit, 20);
    }
    cairo_clip(cr);

    cairo_rectangle(cr, 0, 0, kUnit, kUnit);
    fillVertical(cr, 0, 80, lighter(kSky, 0.45), kSky);

    // Cloud puffs along the top edge, their shaded undersides towards Tom.
    const double puffs[][3] = {{4, 6, 15}, {24, 2, 15}, {46, 5, 14}, {68, 1, 16}, {92, 6, 15}};
    for (const auto& p : puffs) circlePath(cr, p[0], p[1], p[2] + 1.2);
    setColor(cr, rgb(140, 174, 214));
    cairo_fill(cr);
    for (const auto& p : puffs) circlePath(cr, p[0], p[1], p[2]);
    setColor(cr, rgb(204, 224, 245));
    cairo_fill(cr);
    for (const auto& p : puffs) circlePath(cr, p[0], p[1] - 1.8, p[2] - 0.8);
    setColor(cr, rgb(246, 250, 255));
    cairo_fill(cr);

    // The ground: grass along a gentle wave, earth below.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, kUnit);
    for (int x = 0; x <= 100; x += 2) cairo_line_to(cr, x, 82 + 1.5 * std::sin(x * 0.12));
    cairo_line_to(cr, kUnit, kUnit);
    cairo_close_path(cr);
    setColor(cr, kGrassDark);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, kUnit);
    for (int x = 0; x <= 100; x += 2) cairo_line_to(cr, x, 85 + 1.5 * std::sin(x * 0.12));
    cairo_line_to(cr, kUnit, kUnit);
    cairo_close_path(cr);
    fillVertical(cr, 84, kUnit, kEarth, kEarthDark);
    for (int i = 0; i < 7; ++i) {
        const auto ui = static_cast<std::uint32_t>(i);
        ellipsePath(cr, 6 + i * 14 + 6 * hash01(91, ui), 91 + 5 * hash01(92, ui), 1.6, 1.0);
        setColor(cr, rgb(122, 74, 42), 0.85);
        cairo_fill(cr);
    }

    // Tom and a candy, both well inside the middle circle that every mask keeps.
    drawCandy(cr, 0, 76, 36, 9);
    drawTom(cr, 45, 53, 27, Mood::Happy);
    cairo_restore(cr);
}

// Below 48 pixels a cloud puff or the candy is a pixel or two of blur:
// only Tom's face, as large as the tile allows, over sky and a strip of grass.
void drawSmallIconScene(cairo_t* cr) {
    cairo_save(cr);
    roundRectPath(cr, 0, 0, kUnit, kUnit, 20);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, kUnit, kUnit);
    fillVertical(cr, 0, 80, lighter(kSky, 0.45), kSky);
    cairo_rectangle(cr, 0, 84, kUnit, kUnit - 84);
    setColor(cr, kGrassDark);
    cairo_fill(cr);
    drawTom(cr, 50, 50, 42, Mood::Happy);
    cairo_restore(cr);
}

FrameArt iconArt(std::string name, int size, bool fullBleed) {
    FrameArt art;
    art.name = std::move(name);
    art.width = size;
    art.height = size;
    art.draw = [size, fullBleed](cairo_t* cr) {
        cairo_scale(cr, size / kUnit, size / kUnit);
        if (!fullBleed && size < 48)
            drawSmallIconScene(cr);
        else
            drawIconScene(cr, fullBleed);
    };
    return art;
}

}  // namespace

std::vector<FrameArt> iconArts() {
    return {
        // The page's own icon, in its tab: fetched before the first frame,
        // so it is the small one (2 KB against 20 KB for the 192, which a
        // home screen takes when the page is added to it).
        iconArt("icon-32.png", 32, false),
        iconArt("icon-192.png", 192, false),
        iconArt("icon-512.png", 512, false),
        // Launchers crop a maskable icon to their own shape: it fills the
        // square, and what matters lies inside the middle 80% circle.
        iconArt("icon-maskable-192.png", 192, true),
        iconArt("icon-maskable-512.png", 512, true),
    };
}

std::vector<FrameArt> themeIconArts(const std::string& name) {
    std::vector<FrameArt> arts;
    for (const int size : kThemeIconSizes) {
        const std::string side = std::to_string(size);
        arts.push_back(iconArt(side + "x" + side + "/apps/" + name + ".png", size, false));
    }
    return arts;
}

}  // namespace assetgen
