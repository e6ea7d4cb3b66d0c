// The ground: one picture per slide drawn from its floor polygons, and the
// foundation that hangs below every slide. All earth is one pattern in slide
// coordinates, repeating every 384 points across, so that neighbouring slides
// and the foundation under them join without a seam. Level 1 is a green
// meadow on brown earth with pebbles; level 2 an autumn dusk with golden
// grass on layered red rock, which settles into the same brown earth just
// above the foundation that both levels share.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/GameConstants.h"
#include "core/Levels.h"
#include "art.h"

namespace assetgen {

using namespace palette;

namespace {

constexpr double kSlideWidth = 384.0;
constexpr double kGrassBelow = 2.0;  ///< solid grass under the collision line
constexpr Rgb kPebble = rgb(122, 74, 42);
constexpr Rgb kPebbleLight = rgb(206, 150, 98);
constexpr Rgb kWallEdge = rgb(104, 60, 32);
/// The rock of level 2 gives way to the shared earth over this many points above its bottom edge.
constexpr double kRockSettles = 30.0;

/// The colours and the texture of one level's ground.
struct GroundLook {
    Rgb grass, grassLight, grassDark;
    Rgb bladeAccent;  ///< every few tall blades
    Rgb wallEdge;
    bool rock;  ///< layered rock with joints and stones, over the earth in the level's tint
};

constexpr GroundLook kMeadow{kGrass, kGrassLight, kGrassDark, kGrassLight, kWallEdge, false};
constexpr GroundLook kAutumnRock{rgb(212, 162, 58), rgb(240, 204, 100), rgb(150, 100, 34),
                                 rgb(214, 100, 46), rgb(80, 46, 44),    true};

const GroundLook& lookOf(int level) { return level == 2 ? kAutumnRock : kMeadow; }

/// Fills the current clip with earth. `top` is the slide y of the picture's top edge.
void drawEarth(cairo_t* cr, double top, double height) {
    auto Y = [top](double slideY) { return top - slideY; };
    setColor(cr, kEarth);
    cairo_paint(cr);
    // Wavy darker strata.
    for (int k = -5; k <= 12; ++k) {
        const double y0 = k * 36.0 + 8.0, thick = 7.0 + 3.0 * hash01(71, static_cast<std::uint32_t>(k + 10));
        if (Y(y0 + thick + 4) > height || Y(y0 - 4) < 0) continue;
        const double phase = 2 * M_PI * hash01(72, static_cast<std::uint32_t>(k + 10));
        cairo_new_path(cr);
        for (int x = 0; x <= 384; x += 4)
            cairo_line_to(cr, x, Y(y0 + 3.0 * std::sin(2 * M_PI * x / 192.0 + phase)));
        for (int x = 384; x >= 0; x -= 4)
            cairo_line_to(cr, x, Y(y0 + thick + 2.0 * std::sin(2 * M_PI * x / 128.0 + phase)));
        cairo_close_path(cr);
        setColor(cr, kEarthDark, 0.45);
        cairo_fill(cr);
    }
    // Pebbles on a jittered grid that repeats every slide width.
    const int rows0 = static_cast<int>(std::floor((top - height) / 26.0)) - 1;
    const int rows1 = static_cast<int>(std::ceil(top / 26.0)) + 1;
    for (int j = rows0; j <= rows1; ++j) {
        for (int i = 0; i < 12; ++i) {
            const auto ui = static_cast<std::uint32_t>(i), uj = static_cast<std::uint32_t>(j + 1000);
            if (hash01(81, ui, uj) > 0.5) continue;
            const double px = i * 32.0 + 5 + 22 * hash01(82, ui, uj);
            const double py = j * 26.0 + 5 + 16 * hash01(83, ui, uj);
            const double rx = 2.2 + 3.0 * hash01(84, ui, uj), ry = rx * (0.55 + 0.2 * hash01(85, ui, uj));
            for (double wrap : {-kSlideWidth, 0.0, kSlideWidth}) {
                const double x = px + wrap, y = Y(py);
                if (x + rx < -1 || x - rx > kSlideWidth + 1 || y + ry < -1 || y - ry > height + 1) continue;
                ellipsePath(cr, x, y, rx, ry);
                setColor(cr, kPebble, 0.85);
                cairo_fill(cr);
                ellipsePath(cr, x - rx * 0.25, y - ry * 0.3, rx * 0.45, ry * 0.35);
                setColor(cr, kPebbleLight, 0.7);
                cairo_fill(cr);
            }
        }
    }
}

/// Fills the current clip with layered red rock: beds of three tones with a
/// dark seam under each, joints across them and grey stones set in, all in
/// slide coordinates like the earth.
void drawRock(cairo_t* cr, double top, double height) {
    constexpr Rgb kRock = rgb(132, 84, 74), kBedLight = rgb(160, 108, 90), kBedDark = rgb(104, 62, 58);
    constexpr Rgb kSeam = rgb(66, 36, 36), kStone = rgb(146, 134, 132), kStoneLight = rgb(200, 190, 184);
    auto Y = [top](double slideY) { return top - slideY; };
    setColor(cr, kRock);
    cairo_paint(cr);
    constexpr double kBed = 17.0;
    const int k0 = static_cast<int>(std::floor((top - height) / kBed)) - 1;
    const int k1 = static_cast<int>(std::ceil(top / kBed)) + 1;
    for (int k = k0; k <= k1; ++k) {
        const auto uk = static_cast<std::uint32_t>(k + 1000);
        const double y0 = k * kBed, phase = 2 * M_PI * hash01(171, uk);
        auto edge = [&](double x, double base) { return Y(base + 1.6 * std::sin(2 * M_PI * x / 384.0 * 2 + phase)); };
        // The bed's own tone.
        cairo_new_path(cr);
        for (int x = 0; x <= 384; x += 8) cairo_line_to(cr, x, edge(x, y0 + kBed));
        for (int x = 384; x >= 0; x -= 8) cairo_line_to(cr, x, edge(x, y0));
        cairo_close_path(cr);
        const double tone = hash01(172, uk);
        setColor(cr, tone < 0.4 ? kBedLight : tone < 0.7 ? kRock : kBedDark, 0.8);
        cairo_fill(cr);
        // The seam under it, and a light lip over the seam.
        cairo_new_path(cr);
        for (int x = 0; x <= 384; x += 8) cairo_line_to(cr, x, edge(x, y0));
        strokeWith(cr, kSeam, 1.3, false, 0.7);
        cairo_new_path(cr);
        for (int x = 0; x <= 384; x += 8) cairo_line_to(cr, x, edge(x, y0) - 1.3);
        strokeWith(cr, kBedLight, 0.7, false, 0.5);
        // Joints across the bed, a few per slide width.
        for (int j = 0; j < 7; ++j) {
            const auto uj = static_cast<std::uint32_t>(j);
            if (hash01(173, uk, uj) > 0.7) continue;
            const double x = j * 384.0 / 7 + 40 * hash01(174, uk, uj);
            cairo_new_path(cr);
            cairo_move_to(cr, x, edge(x, y0) - 0.5);
            cairo_line_to(cr, x + 2.5 * (hash01(175, uk, uj) - 0.5), edge(x, y0 + kBed) + 0.5);
            strokeWith(cr, kSeam, 1.0, false, 0.55);
        }
        // Stones set in the bed.
        for (int i = 0; i < 5; ++i) {
            const auto ui = static_cast<std::uint32_t>(i);
            if (hash01(176, uk, ui) > 0.45) continue;
            const double px = i * 384.0 / 5 + 60 * hash01(177, uk, ui);
            const double rx = 2.6 + 2.4 * hash01(178, uk, ui), ry = rx * 0.6;
            for (double wrap : {-kSlideWidth, 0.0, kSlideWidth}) {
                const double x = px + wrap, y = Y(y0 + kBed * 0.5);
                if (x + rx < -1 || x - rx > kSlideWidth + 1 || y + ry < -1 || y - ry > height + 1) continue;
                ellipsePath(cr, x, y, rx, ry);
                setColor(cr, kStone, 0.9);
                cairo_fill_preserve(cr);
                strokeWith(cr, kSeam, 0.7, false, 0.6);
                ellipsePath(cr, x - rx * 0.3, y - ry * 0.35, rx * 0.4, ry * 0.3);
                setColor(cr, kStoneLight, 0.8);
                cairo_fill(cr);
            }
        }
    }
}

/// The ground's earth in the current clip: the shared earth in the level's
/// tint, as the foundation under it is drawn, and rock over it that settles
/// into that earth over its lowest points, so that it meets the foundation
/// without a seam.
void drawGroundEarth(cairo_t* cr, int level, double top, double height) {
    drawEarth(cr, top, height);
    tintAsTheLevelDoes(cr, level);
    if (!lookOf(level).rock) return;
    cairo_push_group(cr);
    drawRock(cr, top, height);
    cairo_pop_group_to_source(cr);
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, height - kRockSettles, 0, height);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_mask(cr, fade);
    cairo_pattern_destroy(fade);
}

struct Edge {
    Pt a, b;  // picture coordinates, y down
};

/// The top of a floor polygon at picture x (y down), or none when x is outside it.
bool topAt(const std::vector<Edge>& tops, double x, double& y) {
    bool found = false;
    for (const Edge& e : tops) {
        if (x < e.a.x - 1e-6 || x > e.b.x + 1e-6) continue;
        const double t = e.b.x > e.a.x ? (x - e.a.x) / (e.b.x - e.a.x) : 0.0;
        const double yy = e.a.y + (e.b.y - e.a.y) * t;
        y = found ? std::fmin(y, yy) : yy;
        found = true;
    }
    return found;
}

}  // namespace

void tintAsTheLevelDoes(cairo_t* cr, int level) {
    const engine::Color3B t = foundationTint(level);
    if (t == engine::Color3B{255, 255, 255}) return;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    cairo_set_source_rgb(cr, t.r / 255.0, t.g / 255.0, t.b / 255.0);
    cairo_paint(cr);
    cairo_restore(cr);
}

void drawFoundation(cairo_t* cr) {
    // Its top edge sits at slide y 120, one point above the ground pictures' bottom;
    // it reaches below the design area for screens taller than the design.
    const double top = GROUND_LINE_Y + 1.0;
    const double height = FOUNDATION_HEIGHT;
    const double designBottom = top + 2.0;  // picture y of slide y -2
    cairo_rectangle(cr, 0, 0, 384, height);
    cairo_clip(cr);
    drawEarth(cr, top, height);
    // Deeper earth is a little darker, well below the seam with the ground
    // pictures, and darker still below the design area.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 50, 0, height);
    const double designStop = (designBottom - 50) / (height - 50);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(p, designStop, 0.2, 0.08, 0.0, 0.25);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.2, 0.08, 0.0, 0.4);
    cairo_rectangle(cr, 0, 50, 384, height - 50);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

bool groundFrameArt(const SlideLayout& layout, FrameArt& art, std::string& error) {
    char id[16];
    std::snprintf(id, sizeof id, "%d_%02d", layout.level, layout.number);
    const double h = layout.groundHeight();
    const int height = static_cast<int>(std::lround(h));
    if (std::fabs(h - height) > 1e-3 || height < 2 || height > 1024) {
        error = std::string("slide ") + id + ": the ground picture's height " + std::to_string(h) +
                " is not a whole number of points between 2 and 1024";
        return false;
    }
    if (layout.floorCount < 1) {
        error = std::string("slide ") + id + ": the layout has no floor polygon";
        return false;
    }

    // The floor in picture coordinates (origin top-left, y down).
    struct Poly {
        std::vector<Pt> pts;
        std::vector<Edge> tops;
        std::vector<Edge> sides;  // exposed vertical sides inside the slide, upper end first
    };
    std::vector<Poly> polys;
    for (int i = 0; i < layout.floorCount; ++i) {
        const FloorPolygon& f = layout.floor[i];
        if (f.count < 3) {
            error = std::string("slide ") + id + ": floor polygon " + std::to_string(i + 1) + " has fewer than 3 vertices";
            return false;
        }
        Poly p;
        for (int v = 0; v < f.count; ++v)
            p.pts.push_back({192.0 + f.vertices[v].x, h / 2 - f.vertices[v].y});
        for (int v = 0; v < f.count; ++v) {
            const Pt a = p.pts[static_cast<std::size_t>(v)];
            const Pt b = p.pts[static_cast<std::size_t>((v + 1) % f.count)];
            if (b.x - a.x > 1e-6) {
                p.tops.push_back({a, b});  // clockwise in y up: the top runs left to right
            } else if (std::fabs(b.x - a.x) <= 1e-6 && a.x > 0.5 && a.x < kSlideWidth - 0.5) {
                p.sides.push_back(a.y < b.y ? Edge{a, b} : Edge{b, a});
            }
        }
        if (p.tops.empty()) {
            error = std::string("slide ") + id + ": floor polygon " + std::to_string(i + 1) + " has no top edge";
            return false;
        }
        polys.push_back(std::move(p));
    }
    // Keep only the parts of the vertical sides that no neighbouring floor
    // covers: those show as earth walls with grass over their lip.
    for (std::size_t i = 0; i < polys.size(); ++i) {
        std::vector<Edge> walls;
        for (Edge s : polys[i].sides) {
            for (std::size_t j = 0; j < polys.size(); ++j) {
                double y = 0;
                if (j != i && topAt(polys[j].tops, s.a.x, y)) s.b.y = std::fmin(s.b.y, y);
            }
            if (s.b.y - s.a.y >= 0.5) walls.push_back(s);
        }
        polys[i].sides = std::move(walls);
    }

    art.name = groundFrameName(layout.level, layout.number);
    art.width = static_cast<int>(kSlideWidth);
    art.height = height;
    const int level = layout.level;
    const GroundLook look = lookOf(level);
    art.draw = [polys, h, level, look](cairo_t* cr) {
        const double top = GROUND_LINE_Y + h;
        auto floorPath = [&](std::size_t skip) {  // adds to the current path
            for (std::size_t i = 0; i < polys.size(); ++i)
                if (i != skip) polygonPath(cr, polys[i].pts);
        };
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

        // Earth, with the exposed steps shaded as walls.
        cairo_save(cr);
        cairo_new_path(cr);
        floorPath(polys.size());
        cairo_clip(cr);
        drawGroundEarth(cr, level, top, h);
        for (std::size_t i = 0; i < polys.size(); ++i) {
            for (const Edge& s : polys[i].sides) {
                const double lowest = s.b.y;
                const bool left = std::fabs(polys[i].pts[0].x - s.a.x) < 1e-6;
                const double dir = left ? 1.0 : -1.0;  // into the polygon
                cairo_pattern_t* g = cairo_pattern_create_linear(s.a.x, 0, s.a.x + dir * 7, 0);
                cairo_pattern_add_color_stop_rgba(g, 0, 0.25, 0.12, 0.04, 0.45);
                cairo_pattern_add_color_stop_rgba(g, 1, 0.25, 0.12, 0.04, 0.0);
                cairo_rectangle(cr, std::fmin(s.a.x, s.a.x + dir * 7), s.a.y, 7, lowest - s.a.y);
                cairo_set_source(cr, g);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
                cairo_new_path(cr);
                cairo_move_to(cr, s.a.x + dir * 0.6, s.a.y);
                cairo_line_to(cr, s.a.x + dir * 0.6, lowest);
                strokeWith(cr, look.wallEdge, 1.2);
            }
        }
        cairo_restore(cr);

        for (std::size_t i = 0; i < polys.size(); ++i) {
            const Poly& p = polys[i];
            // The solid grass band just under the top line, inside the polygon.
            cairo_save(cr);
            cairo_new_path(cr);
            polygonPath(cr, p.pts);
            cairo_clip(cr);
            cairo_new_path(cr);
            cairo_move_to(cr, p.tops.front().a.x, p.tops.front().a.y);
            for (const Edge& e : p.tops) cairo_line_to(cr, e.b.x, e.b.y);
            for (auto e = p.tops.rbegin(); e != p.tops.rend(); ++e) cairo_line_to(cr, e->b.x, e->b.y + kGrassBelow);
            cairo_line_to(cr, p.tops.front().a.x, p.tops.front().a.y + kGrassBelow);
            cairo_close_path(cr);
            setColor(cr, look.grass);
            cairo_fill(cr);
            // A soft shadow of the grass on the earth under it.
            for (int band = 0; band < 3; ++band) {
                cairo_new_path(cr);
                for (const Edge& e : p.tops) {
                    cairo_move_to(cr, e.a.x, e.a.y + kGrassBelow + 0.6 + band * 1.2);
                    cairo_line_to(cr, e.b.x, e.b.y + kGrassBelow + 0.6 + band * 1.2);
                }
                cairo_set_source_rgba(cr, 0.3, 0.15, 0.05, 0.28 - band * 0.09);
                cairo_set_line_width(cr, 1.2);
                cairo_stroke(cr);
            }
            // Grass over the lip of an exposed step.
            for (const Edge& s : p.sides) {
                const bool left = std::fabs(p.pts[0].x - s.a.x) < 1e-6;
                const double x0 = left ? s.a.x : s.a.x - 2.2;
                roundRectPath(cr, x0 - (left ? 0 : 1), s.a.y - 1, 3.2, 4.5, 1.2);
                setColor(cr, look.grass);
                cairo_fill(cr);
            }
            // A dark lower edge for the band and a light upper one.
            cairo_new_path(cr);
            for (const Edge& e : p.tops) {
                cairo_move_to(cr, e.a.x, e.a.y + kGrassBelow);
                cairo_line_to(cr, e.b.x, e.b.y + kGrassBelow);
            }
            strokeWith(cr, look.grassDark, 1.0);
            cairo_new_path(cr);
            for (const Edge& e : p.tops) {
                cairo_move_to(cr, e.a.x, e.a.y + 0.35);
                cairo_line_to(cr, e.b.x, e.b.y + 0.35);
            }
            strokeWith(cr, look.grassLight, 0.7);
            cairo_restore(cr);

            // A scalloped fringe and blades above the line, kept off the neighbouring floors.
            cairo_save(cr);
            cairo_new_path(cr);
            cairo_rectangle(cr, -10, -10, kSlideWidth + 20, h + 20);
            floorPath(i);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_clip(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            auto along = [](const Edge& e, double x) { return e.a.y + (e.b.y - e.a.y) * (x - e.a.x) / (e.b.x - e.a.x); };
            for (int layer = 0; layer < 2; ++layer) {
                for (const Edge& e : p.tops) {
                    // Blades sit on a 2-point grid in slide x, so neighbouring slides agree.
                    const int k0 = static_cast<int>(std::ceil(e.a.x / 2.0)), k1 = static_cast<int>(std::floor(e.b.x / 2.0));
                    for (int k = k0; k <= k1; ++k) {
                        const auto uk = static_cast<std::uint32_t>(k + 1000 + layer * 7919);
                        const double x = k * 2.0 + 0.8 * (hash01(92, uk) - 0.5);
                        const double w = layer == 0 ? 1.8 : 1.3;
                        if (x - w < e.a.x - 0.01 || x + w > e.b.x + 0.01) continue;
                        const double y = along(e, x);
                        if (layer == 1 && hash01(91, uk) > 0.6) continue;
                        // Nothing reaches more than 5 points above the line that collides.
                        const double tall =
                            layer == 0 ? 2.0 + 1.0 * hash01(93, uk) : 3.0 + 2.0 * hash01(93, uk);
                        const double lean = 1.8 * (hash01(94, uk) - 0.5);
                        cairo_new_path(cr);
                        cairo_move_to(cr, x - w, y + 1.0);
                        cairo_curve_to(cr, x - w * 0.5, y - tall * 0.5, x + lean, y - tall * 0.8, x + lean, y - tall);
                        cairo_curve_to(cr, x + lean * 0.5, y - tall * 0.6, x + w * 0.6, y - tall * 0.3, x + w, y + 1.0);
                        cairo_close_path(cr);
                        const double pick = hash01(95, uk);
                        const Rgb shade = pick < 0.15 ? look.bladeAccent
                                          : pick < 0.5 ? look.grassLight
                                                       : mix(look.grass, look.grassDark, 0.35);
                        setColor(cr, layer == 0 ? look.grass : shade);
                        cairo_fill(cr);
                    }
                }
            }
            cairo_restore(cr);
        }
    };
    return true;
}

}  // namespace assetgen
