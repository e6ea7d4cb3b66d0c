#pragma once
// Small cairo helpers shared by the pictures: colours, paths, gradients and a
// seeded hash for scattering details in a repeatable way.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

constexpr Rgb rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighter(Rgb c, double t);  ///< towards white
Rgb darker(Rgb c, double t);   ///< towards black

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void addStop(cairo_pattern_t* p, double offset, Rgb c, double alpha = 1.0);

void circlePath(cairo_t* cr, double cx, double cy, double r);
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r);
struct Pt {
    double x = 0, y = 0;
};
void polygonPath(cairo_t* cr, const std::vector<Pt>& pts);

/// Fills the current path with a radial "ball" shading lit from the upper left.
void fillBall(cairo_t* cr, double cx, double cy, double r, Rgb light, Rgb base, Rgb shade, bool preserve = false);
void fillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, bool preserve = false);
void strokeWith(cairo_t* cr, Rgb c, double width, bool preserve = false, double alpha = 1.0);
/// A white elliptic shine spot.
void shine(cairo_t* cr, double cx, double cy, double rx, double ry, double angle, double alpha);

/// Deterministic hash of integers to [0, 1).
double hash01(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);

/// One picture: its size in design points and how to draw it. The drawing
/// is given a cairo context in points, origin at the top-left, y down.
struct FrameArt {
    std::string name;
    int width = 0;
    int height = 0;
    std::function<void(cairo_t*)> draw;
};

}  // namespace assetgen
