// The hero, the candies, the obstacles, the clouds and the flag, and the list
// of the common sheet's frames.
#include <cmath>
#include <cstring>

#include "core/GameConstants.h"
#include "art.h"

namespace assetgen {

using namespace palette;

namespace {

// ---------------------------------------------------------------- the hero --

void tomEyesOpen(cairo_t* cr, double cx, double cy, double u, double lookX, double lookY, Rgb ink) {
    // side is -1 and then 1, which mirrors the eye about cx. The look offset is not multiplied by
    // side, so both pupils turn the same way, and the white glint is placed relative to the pupil
    // and moves with it.
    for (int side = -1; side <= 1; side += 2) {
        const double ex = cx + side * 12.5 * u, ey = cy - 7 * u;
        ellipsePath(cr, ex, ey, 8 * u, 10 * u);
        setColor(cr, {1, 1, 1});
        cairo_fill_preserve(cr);
        strokeWith(cr, ink, 1.8 * u);
        circlePath(cr, ex + lookX * u, ey + lookY * u, 4.8 * u);
        setColor(cr, ink);
        cairo_fill(cr);
        circlePath(cr, ex + (lookX - 1.6) * u, ey + (lookY - 2.0) * u, 1.8 * u);
        setColor(cr, {1, 1, 1});
        cairo_fill(cr);
    }
}

/// An open mouth: corners at (+-halfWidth, cornerY); the lower lip bulges through
/// (+-lowerX, lowerY), the upper one through (+-upperX, upperY). Points in units u.
struct MouthShape {
    // The lower and upper points are Bezier control points, so the lips bend towards them without
    // reaching them. The middle of a lip lies at a quarter of cornerY plus three quarters of the
    // control y: for Normal, 9 and 24 put the lower lip at 20.25 and 9 and 12 put the upper one at
    // 11.25. Larger y is lower.
    double halfWidth, cornerY, lowerX, lowerY, upperX, upperY;
};
// Centre and radii of an ellipse, in units u from the centre of the face. It may reach past the
// lip, since openMouth clips it: for Normal it goes down to 21 + 5 = 26, while the lip ends at
// 20.25.
struct Tongue {
    double x, y, rx, ry;
};

void openMouth(cairo_t* cr, double cx, double cy, double u, MouthShape m, Tongue t, bool teeth, Rgb ink) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - m.halfWidth * u, cy + m.cornerY * u);
    cairo_curve_to(cr, cx - m.lowerX * u, cy + m.lowerY * u, cx + m.lowerX * u, cy + m.lowerY * u,
                   cx + m.halfWidth * u, cy + m.cornerY * u);
    // The upper lip runs back from the right corner to the left one, so that the two curves
    // enclose the mouth.
    cairo_curve_to(cr, cx + m.upperX * u, cy + m.upperY * u, cx - m.upperX * u, cy + m.upperY * u,
                   cx - m.halfWidth * u, cy + m.cornerY * u);
    cairo_close_path(cr);
    setColor(cr, rgb(130, 34, 44));
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    ellipsePath(cr, cx + t.x * u, cy + t.y * u, t.rx * u, t.ry * u);
    setColor(cr, rgb(255, 112, 124));
    cairo_fill(cr);
    if (teeth) {
        // The teeth are a plain bar from 5 to 11 units down, and the clip gives them the curve of
        // the lip. In the Happy mouth the upper lip is 9 units down at its middle, so just the
        // last 2 units show there.
        roundRectPath(cr, cx - 10 * u, cy + 5 * u, 20 * u, 6 * u, 2 * u);
        setColor(cr, {1, 1, 1});
        cairo_fill(cr);
    }
    cairo_restore(cr);
    strokeWith(cr, ink, 2.2 * u);
}

void tomCheeks(cairo_t* cr, double cx, double cy, double u, double alpha) {
    for (int side = -1; side <= 1; side += 2) {
        // The cheeks sit at fixed places; alpha is what the moods vary, from 0.35 for Sorrow to
        // 0.75 for Happy.
        ellipsePath(cr, cx + side * 23 * u, cy + 9 * u, 6 * u, 4 * u);
        setColor(cr, kCheek, alpha);
        cairo_fill(cr);
    }
}

void spiral(cairo_t* cr, double cx, double cy, double r, double turns, double phase) {
    cairo_new_path(cr);
    const int steps = 80;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double a = phase + t * turns * 2 * M_PI;
        const double rr = r * t;
        // With no current point the first cairo_line_to acts as a move, so the loop needs no
        // special first step.
        cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
}

}  // namespace

void drawTom(cairo_t* cr, double cx, double cy, double r, Mood mood) {
    // The face is laid out for a radius of 40 units, and every offset and line width is multiplied
    // by u. The 80 point frame has r = 40 and u = 1; the 100 point icons have r = 50 and u = 1.25.
    const double u = r / 40.0;
    const double lw = 3.0 * u;
    const bool dark = mood == Mood::BlackOut;
    const Rgb ink = dark ? rgb(18, 16, 20) : kInk;

    // Body: a ball lit from the upper left, its outline inside the radius.
    circlePath(cr, cx, cy, r - lw / 2);
    if (dark)
        fillBall(cr, cx, cy, r, rgb(118, 112, 118), rgb(70, 66, 72), rgb(34, 30, 36), true);
    else
        fillBall(cr, cx, cy, r, kTomLight, kTom, kTomShade, true);
    // The stroke is centred on a path at r - lw / 2, so its outer edge falls exactly on r: for r =
    // 40 the path is at 38.5 and the line covers 37 to 40. A frame of 2r therefore holds the whole
    // ball.
    strokeWith(cr, ink, lw);

    // A soft rim light on the lower right and a shine on the upper left.
    cairo_save(cr);
    circlePath(cr, cx, cy, r - lw);
    cairo_clip(cr);
    cairo_set_line_width(cr, 3 * u);
    cairo_new_path(cr);
    // Angles grow clockwise on the picture because y points down, so this arc goes from the right,
    // a little below the middle, to just past the bottom. At r = 40 it covers 33.5 to 36.5, clear
    // of the outline that begins at 37.
    cairo_arc(cr, cx, cy, r - 5 * u, 0.15 * M_PI, 0.55 * M_PI);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 1, 1, 1, dark ? 0.10 : 0.28);
    cairo_stroke(cr);
    cairo_restore(cr);
    shine(cr, cx - 19 * u, cy - 22 * u, 8 * u, 4.5 * u, -0.75, dark ? 0.25 : 0.75);
    circlePath(cr, cx - 27 * u, cy - 11 * u, 2 * u);
    cairo_set_source_rgba(cr, 1, 1, 1, dark ? 0.2 : 0.6);
    cairo_fill(cr);

    // The cap set for the rim light was undone by cairo_restore, so it is set again for the face.
    // Both settings are still in force on the context when drawTom returns.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (mood) {
        case Mood::Normal: {
            tomCheeks(cr, cx, cy, u, 0.55);
            tomEyesOpen(cr, cx, cy, u, 2.0, 1.0, ink);
            // An open grin with a tongue.
            openMouth(cr, cx, cy, u, {12, 9, 9, 24, 5, 12}, {1, 21, 6.5, 5}, false, ink);
            break;
        }
        case Mood::Happy: {
            tomCheeks(cr, cx, cy, u, 0.75);
            for (int side = -1; side <= 1; side += 2) {
                // Without a fresh path cairo_arc would draw a line from the current point to the
                // start of the arc.
                cairo_new_path(cr);
                // From 1.1 to 1.9 pi the arc passes over the top, which gives a smiling closed
                // eye.
                cairo_arc(cr, cx + side * 12.5 * u, cy - 3 * u, 6.5 * u, M_PI * 1.1, M_PI * 1.9);
                strokeWith(cr, ink, 3.2 * u);
            }
            openMouth(cr, cx, cy, u, {16, 6, 12, 28, 6, 10}, {0, 25, 9, 6}, true, ink);
            break;
        }
        case Mood::Sorrow: {
            tomCheeks(cr, cx, cy, u, 0.35);
            // No sideways look and 3.5 units down: the eyes are cast to the ground.
            tomEyesOpen(cr, cx, cy, u, 0.0, 3.5, ink);
            for (int side = -1; side <= 1; side += 2) {  // brows raised in the middle
                cairo_new_path(cr);
                cairo_move_to(cr, cx + side * 20 * u, cy - 17 * u);
                cairo_line_to(cr, cx + side * 6 * u, cy - 22 * u);
                strokeWith(cr, ink, 2.6 * u);
            }
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 10 * u, cy + 19 * u);
            // The control points lie above the ends, so the corners hang: the ends are 19 units
            // down and the middle is at 19 / 4 + 11 * 3 / 4 = 13.
            cairo_curve_to(cr, cx - 6 * u, cy + 11 * u, cx + 6 * u, cy + 11 * u, cx + 10 * u, cy + 19 * u);
            strokeWith(cr, ink, 3 * u);
            // A tear.
            cairo_new_path(cr);
            // The tear is hung on one side only. Its tip is 6 units above ty and its bottom 5
            // below, and the two curves mirror each other about tx.
            const double tx = cx + 19 * u, ty = cy + 6 * u;
            cairo_move_to(cr, tx, ty - 6 * u);
            cairo_curve_to(cr, tx + 4.5 * u, ty, tx + 4.5 * u, ty + 5 * u, tx, ty + 5 * u);
            cairo_curve_to(cr, tx - 4.5 * u, ty + 5 * u, tx - 4.5 * u, ty, tx, ty - 6 * u);
            cairo_close_path(cr);
            setColor(cr, rgb(110, 190, 255));
            cairo_fill_preserve(cr);
            strokeWith(cr, rgb(40, 90, 170), 1.2 * u);
            shine(cr, tx - 1.2 * u, ty + 1 * u, 1.2 * u, 2 * u, 0.3, 0.9);
            break;
        }
        case Mood::BlackOut: {
            // Soot smudges, dazed spiral eyes and a wobbly mouth.
            for (int i = 0; i < 5; ++i) {
                // A step of 1.25 radians is just under a fifth of a turn, so five smudges ring the
                // face almost evenly. They come before the eyes and the mouth, which cover them
                // where they meet.
                const double a = 0.6 + i * 1.25, d = 24 * u;
                ellipsePath(cr, cx + d * std::cos(a), cy + d * std::sin(a), 5 * u, 3.5 * u);
                setColor(cr, rgb(20, 18, 22), 0.45);
                cairo_fill(cr);
            }
            for (int side = -1; side <= 1; side += 2) {
                const double ex = cx + side * 12.5 * u, ey = cy - 6 * u;
                circlePath(cr, ex, ey, 8.5 * u);
                setColor(cr, rgb(36, 32, 38));
                cairo_fill(cr);
                // The phase starts the left spiral half a turn away from the right one; both wind
                // in the same direction.
                spiral(cr, ex, ey, 7.5 * u, 2.25, side > 0 ? 0.0 : M_PI);
                strokeWith(cr, rgb(236, 232, 226), 1.9 * u);
            }
            cairo_new_path(cr);
            cairo_move_to(cr, cx - 12 * u, cy + 16 * u);
            // The points advance 4 units each, from -8 to 12, at heights 12, 16, 12, 16, 12, 16.
            // With the start at -12 and 16, both ends of the zigzag are level.
            for (int i = 1; i <= 6; ++i)
                cairo_line_to(cr, cx - 12 * u + i * 4 * u, cy + (i % 2 ? 12 : 16) * u);
            strokeWith(cr, rgb(236, 232, 226), 2.4 * u);
            break;
        }
    }
}

// ------------------------------------------------------------- the candies --

namespace {

void wrappedSweet(cairo_t* cr, double cx, double cy, double u, Rgb base, Rgb light, Rgb shade) {
    const double lw = 1.5 * u;
    // Twisted wrapper ends first, the sweet over them.
    for (int side = -1; side <= 1; side += 2) {
        cairo_new_path(cr);
        // The wrapper starts 8 units out, beneath a body that reaches 11.5, so the joint is
        // hidden. That is why the ends have to be drawn first.
        cairo_move_to(cr, cx + side * 8 * u, cy - 3.5 * u);
        cairo_line_to(cr, cx + side * 16.8 * u, cy - 8.8 * u);
        cairo_curve_to(cr, cx + side * 15.6 * u, cy - 3.5 * u, cx + side * 19.2 * u, cy - 1.5 * u, cx + side * 17.4 * u,
                       cy);
        cairo_curve_to(cr, cx + side * 19.2 * u, cy + 1.5 * u, cx + side * 15.6 * u, cy + 3.5 * u, cx + side * 16.8 * u,
                       cy + 8.8 * u);
        cairo_line_to(cr, cx + side * 8 * u, cy + 3.5 * u);
        cairo_close_path(cr);
        // Both y values are 0, so the colour changes along x alone, dark at the knot and light at
        // the tip. Multiplying by side turns the gradient round for the left end.
        cairo_pattern_t* p = cairo_pattern_create_linear(cx + side * 8 * u, 0, cx + side * 18 * u, 0);
        addStop(p, 0, shade);
        addStop(p, 1, light);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        // The context holds its own reference to the source, so the pattern can be released here
        // while it is still set.
        cairo_pattern_destroy(p);
        strokeWith(cr, kInk, lw);
        cairo_new_path(cr);
        cairo_move_to(cr, cx + side * 10 * u, cy - 1.5 * u);
        cairo_line_to(cr, cx + side * 15 * u, cy - 4 * u);
        cairo_move_to(cr, cx + side * 10 * u, cy + 1.5 * u);
        cairo_line_to(cr, cx + side * 15 * u, cy + 4 * u);
        strokeWith(cr, kInk, 0.8 * u, false, 0.6);
    }
    ellipsePath(cr, cx, cy, 11.5 * u, 10.8 * u);
    fillBall(cr, cx, cy, 11.5 * u, light, base, shade, true);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    for (int i = -2; i <= 2; ++i) {  // candy-cane stripes
        cairo_new_path(cr);
        // Each stripe leans 12 units to the right on its way up, and the next is 7 further on: the
        // middle one goes from x = -6 at the bottom to 6 at the top. The lines run past the sweet
        // and count on the clip to end them.
        cairo_move_to(cr, cx + (i * 7 - 6) * u, cy + 11 * u);
        cairo_line_to(cr, cx + (i * 7 + 6) * u, cy - 11 * u);
        strokeWith(cr, {1, 1, 1}, 2.4 * u, false, 0.75);
    }
    cairo_restore(cr);
    strokeWith(cr, kInk, lw);
    shine(cr, cx - 4.5 * u, cy - 4.5 * u, 3.2 * u, 1.8 * u, -0.6, 0.85);
}

void lollipop(cairo_t* cr, double cx, double cy, double u) {
    const double lw = 1.5 * u;
    // The stick spans 6 to 19.4 units below cy. The disc drawn afterwards reaches 10.6 below it,
    // so the upper 4.6 units of the stick are covered.
    roundRectPath(cr, cx - 1.9 * u, cy + 6 * u, 3.8 * u, 13.4 * u, 1.6 * u);
    setColor(cr, rgb(255, 250, 240));
    cairo_fill_preserve(cr);
    strokeWith(cr, kInk, 1.2 * u);
    const double dy = cy - 4 * u, r = 14.6 * u;
    circlePath(cr, cx, dy, r);
    setColor(cr, rgb(255, 214, 60));
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    for (int arm = 0; arm < 2; ++arm) {  // two red arms of a swirl
        cairo_new_path(cr);
        const int steps = 90;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            // Each arm makes 1.3 turns, and the second starts half a turn after the first. The
            // radius ends at 1.1 r so that the clip cuts the arms off at the rim and their line
            // ends stay out of sight.
            const double a = arm * M_PI + t * 2.6 * M_PI;
            cairo_line_to(cr, cx + r * 1.1 * t * std::cos(a), dy + r * 1.1 * t * std::sin(a));
        }
        strokeWith(cr, rgb(236, 48, 64), 4.2 * u);
    }
    // One gradient gives light and shade together: a white glow at the upper left that fades out
    // by 0.6, then a brown tint growing towards the rim. cairo_paint fills the whole clip, which
    // here is the disc.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, dy - r * 0.35, r * 0.1, cx, dy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.4, 0.1, 0.0, 0.25);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    // cairo_clip used up the circle and cairo_restore does not bring a path back, so it is built
    // again. Stroking after the restore also keeps the outer half of the outline, which the clip
    // would cut off.
    circlePath(cr, cx, dy, r);
    strokeWith(cr, kInk, lw);
    shine(cr, cx - 6 * u, dy - 6.5 * u, 3.6 * u, 2 * u, -0.7, 0.8);
}

void drop(cairo_t* cr, double cx, double cy, double u) {
    const double r = 18.6 * u;
    circlePath(cr, cx, cy, r);
    fillBall(cr, cx, cy, r, rgb(190, 255, 150), rgb(64, 206, 90), rgb(20, 130, 60), true);
    strokeWith(cr, kInk, 1.5 * u);
    for (int i = 0; i < 9; ++i) {  // sugar crystals
        const double a = hash01(31, static_cast<std::uint32_t>(i)) * 2 * M_PI;
        // With hash01 between 0 and 1 the crystals lie 0.35 to 0.85 of the radius out, clear of
        // the outline. The first arguments 31 and 32 give angle and distance separate values for
        // the same i.
        const double d = (0.35 + 0.5 * hash01(32, static_cast<std::uint32_t>(i))) * r;
        circlePath(cr, cx + d * std::cos(a), cy + d * std::sin(a), 0.9 * u);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
        cairo_fill(cr);
    }
    shine(cr, cx - 6.5 * u, cy - 7 * u, 6 * u, 3.4 * u, -0.75, 0.85);
    circlePath(cr, cx + 8 * u, cy + 8 * u, 1.6 * u);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_fill(cr);
}

void peppermint(cairo_t* cr, double cx, double cy, double u) {
    const double r = 18.6 * u;
    circlePath(cr, cx, cy, r);
    setColor(cr, rgb(250, 252, 255));
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    for (int k = 0; k < 6; ++k) {  // pinwheel blades
        // Six blades start 60 degrees apart and each is 30 wide at the rim, so colour and white
        // share it equally.
        const double a0 = k * M_PI / 3, a1 = a0 + M_PI / 6;
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy);
        // The first control point lags the edge by 0.5 radians, which bends the blade; the second
        // coincides with the end. The return curve uses the same lag, so both edges lean the same
        // way. The outer points at 1.1 r are trimmed by the clip.
        cairo_curve_to(cr, cx + 0.6 * r * std::cos(a0 - 0.5), cy + 0.6 * r * std::sin(a0 - 0.5),
                       cx + 1.1 * r * std::cos(a0), cy + 1.1 * r * std::sin(a0), cx + 1.1 * r * std::cos(a0),
                       cy + 1.1 * r * std::sin(a0));
        cairo_line_to(cr, cx + 1.1 * r * std::cos(a1), cy + 1.1 * r * std::sin(a1));
        cairo_curve_to(cr, cx + 0.6 * r * std::cos(a1 - 0.5), cy + 0.6 * r * std::sin(a1 - 0.5), cx, cy, cx, cy);
        cairo_close_path(cr);
        setColor(cr, rgb(30, 180, 200));
        cairo_fill(cr);
    }
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.3);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.0, 0.15, 0.3, 0.3);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    // Built anew because the clip consumed the earlier circle; the outline has to be stroked
    // outside the clip to keep its full width.
    circlePath(cr, cx, cy, r);
    strokeWith(cr, kInk, 1.5 * u);
    circlePath(cr, cx, cy, r - 3.2 * u);
    strokeWith(cr, rgb(30, 180, 200), 0.8 * u, false, 0.6);
    shine(cr, cx - 7 * u, cy - 7.5 * u, 5 * u, 2.6 * u, -0.75, 0.8);
}

void gummyRing(cairo_t* cr, double cx, double cy, double u) {
    const double r = 18.6 * u, hole = 6.2 * u;
    circlePath(cr, cx, cy, r);
    fillBall(cr, cx, cy, r, rgb(236, 190, 255), rgb(168, 92, 230), rgb(104, 40, 170), true);
    strokeWith(cr, kInk, 1.5 * u);
    // The hole is painted in darker purples and not cut out, so nothing behind the candy shows
    // through it.
    circlePath(cr, cx, cy, hole);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx + 1.5 * u, cy + 1.5 * u, 0.5 * u, cx, cy, hole);
    addStop(p, 0, rgb(150, 80, 210));
    addStop(p, 1, rgb(84, 30, 140));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    strokeWith(cr, kInk, 1.2 * u);
    const Rgb sprinkle[4] = {rgb(255, 255, 255), rgb(255, 226, 80), rgb(90, 220, 255), rgb(255, 120, 170)};
    for (int i = 0; i < 12; ++i) {
        // Sprinkles are 30 degrees apart plus up to 0.3 radians, about 17 degrees, so they look
        // scattered yet keep their order. For hash01 between 0 and 1 the centres lie 10.5 to 14.5
        // units out; with a half length of 2.2 they stay on the band between 6.2 and 18.6 at any
        // rotation.
        const double a = i * (2 * M_PI / 12) + 0.3 * hash01(51, static_cast<std::uint32_t>(i));
        const double d = (10.5 + 4 * hash01(52, static_cast<std::uint32_t>(i))) * u;
        // Saved and restored for each sprinkle, or the shifts and rotations would add up from one
        // to the next.
        cairo_save(cr);
        cairo_translate(cr, cx + d * std::cos(a), cy + d * std::sin(a));
        cairo_rotate(cr, hash01(53, static_cast<std::uint32_t>(i)) * M_PI);
        roundRectPath(cr, -2.2 * u, -0.8 * u, 4.4 * u, 1.6 * u, 0.8 * u);
        setColor(cr, sprinkle[i % 4]);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    shine(cr, cx - 8 * u, cy - 8 * u, 4.5 * u, 2.2 * u, -0.75, 0.75);
}

}  // namespace

void drawCandy(cairo_t* cr, int type, double cx, double cy, double r) {
    // Candies are laid out for a radius of 20 units: the 40 point frames use u = 1, the score icon
    // with r = 16 uses 0.8.
    const double u = r / 20.0;
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    switch (type) {
        case 1: wrappedSweet(cr, cx, cy, u, rgb(255, 84, 150), rgb(255, 176, 214), rgb(206, 34, 104)); break;
        case 2: lollipop(cr, cx, cy, u); break;
        case 3: drop(cr, cx, cy, u); break;
        case 4: peppermint(cr, cx, cy, u); break;
        // Type 5 is the gummy ring, and any number outside 1 to 4 ends up here as well.
        default: gummyRing(cr, cx, cy, u); break;
    }
    cairo_restore(cr);
}

// ----------------------------------------------------------- the obstacles --

namespace {
// Distance from the centre to the edge of the obstacle's octagon (a 56 square
// with its corners cut by 8) along the direction `a`.
double octagonReach(double a) {
    // Absolute values fold all directions into one quarter, where the edges are x = 28, y = 28 and
    // the cut corner x + y = 48, that is 28 + 28 - 8. The nearest edge wins: straight along an
    // axis it is 28, at 45 degrees 48 / 1.414 = 33.9. The two tests avoid dividing by zero on the
    // axes; c + s is at least 1.
    const double c = std::fabs(std::cos(a)), s = std::fabs(std::sin(a));
    double d = 1e9;
    if (c > 1e-9) d = std::fmin(d, 28.0 / c);
    if (s > 1e-9) d = std::fmin(d, 28.0 / s);
    return std::fmin(d, 48.0 / (c + s));
}
}  // namespace

void drawObstacle(cairo_t* cr, bool orange) {
    const double cx = 28, cy = 28;
    const Rgb ink = orange ? kInk : rgb(30, 36, 64);
    const Rgb spikeLight = orange ? rgb(255, 226, 120) : rgb(255, 255, 255);
    const Rgb spikeShade = orange ? rgb(224, 104, 24) : rgb(150, 162, 190);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Sixteen spikes whose tips touch the octagon.
    for (int k = 0; k < 16; ++k) {
        const double a = k * M_PI / 8 + M_PI / 16;
        // Pulled in by 1.1 to leave room for half of the 1.8 wide outline. For k = 0 the direction
        // is 11.25 degrees, the reach 28.55 and the tip 27.45.
        const double tip = octagonReach(a) - 1.1;
        // half is an angle in radians. Spikes are pi / 8 = 0.393 apart and 0.4 wide at the base,
        // so neighbours just touch. The base radius of 16.5 lies under the body of 18.5 that is
        // drawn over it.
        const double half = 0.2, base = 16.5;
        cairo_new_path(cr);
        cairo_move_to(cr, cx + base * std::cos(a - half), cy + base * std::sin(a - half));
        cairo_line_to(cr, cx + tip * std::cos(a), cy + tip * std::sin(a));
        cairo_line_to(cr, cx + base * std::cos(a + half), cy + base * std::sin(a + half));
        cairo_close_path(cr);
        // The gradient runs from one base corner to the other, so each spike has a light and a
        // dark flank whatever way it points.
        cairo_pattern_t* p = cairo_pattern_create_linear(cx + base * std::cos(a - half), cy + base * std::sin(a - half),
                                                         cx + base * std::cos(a + half), cy + base * std::sin(a + half));
        addStop(p, 0, spikeLight);
        addStop(p, 1, spikeShade);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        strokeWith(cr, ink, 1.8);
    }
    circlePath(cr, cx, cy, 18.5);
    if (orange)
        fillBall(cr, cx, cy, 19, rgb(255, 214, 110), rgb(255, 142, 30), rgb(196, 74, 10), true);
    else
        fillBall(cr, cx, cy, 19, rgb(255, 255, 255), rgb(226, 232, 244), rgb(150, 160, 186), true);
    strokeWith(cr, ink, 2.2);
    // Bolts round the rim.
    for (int k = 0; k < 8; ++k) {
        const double a = k * M_PI / 4 + M_PI / 8;
        circlePath(cr, cx + 14.2 * std::cos(a), cy + 14.2 * std::sin(a), 1.5);
        setColor(cr, orange ? rgb(150, 56, 10) : rgb(110, 120, 150));
        cairo_fill(cr);
    }
    // A cross face: angry brows and eyes.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int side = -1; side <= 1; side += 2) {
        ellipsePath(cr, cx + side * 5.2, cy + 0.5, 3.3, 3.8);
        setColor(cr, {1, 1, 1});
        cairo_fill_preserve(cr);
        strokeWith(cr, ink, 1.1);
        // The pupils are 4.4 out and the eyes 5.2, so both look in towards the middle.
        circlePath(cr, cx + side * 4.4, cy + 1.3, 1.9);
        setColor(cr, ink);
        cairo_fill(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, cx + side * 9.5, cy - 5.5);
        // The inner end of the brow is lower than the outer one, -2.8 against -5.5, which makes
        // the frown.
        cairo_line_to(cr, cx + side * 2.0, cy - 2.8);
        strokeWith(cr, ink, 2.0);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 5, cy + 9.5);
    cairo_line_to(cr, cx - 2.5, cy + 7.5);
    cairo_line_to(cr, cx, cy + 9.5);
    cairo_line_to(cr, cx + 2.5, cy + 7.5);
    cairo_line_to(cr, cx + 5, cy + 9.5);
    strokeWith(cr, ink, 1.5);
    shine(cr, cx - 8, cy - 10, 4.5, 2.4, -0.7, orange ? 0.7 : 0.9);
}

// ------------------------------------------------------------- the clouds --

namespace {
// The lower end of a cloud column: two side puffs and a flat middle puff,
// together close to the collision outline (34 wide at the bottom, 78 wide 5
// points up, the full 96 from 19 points up). `lift` raises every puff.
void cloudPuffs(cairo_t* cr, double lift, double shrink) {
    // The height of the frame in commonFrameArts. The middle puff ends exactly there, 576 + 16 =
    // 592, and the side puffs at 591; a change of the frame's size has to be made in both places.
    const double bottom = 592;
    // shrink takes the same amount off both radii and leaves the centre alone, so a smaller copy
    // sits inside the larger with an even margin.
    ellipsePath(cr, 22, bottom - 22 - lift, 21 - shrink, 21 - shrink);
    ellipsePath(cr, 74, bottom - 22 - lift, 21 - shrink, 21 - shrink);
    ellipsePath(cr, 48, bottom - 16 - lift, 32 - shrink, 16 - shrink);
}
void cloudShape(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 96, 592 - 19);
    cloudPuffs(cr, 0, 0);
}
}  // namespace

void drawCloud(cairo_t* cr) {
    // Parts that overlap within one path stay filled under the winding rule; even-odd would turn
    // the overlaps into holes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_save(cr);
    // A blue-grey rim round the puffs: the outline filled, the inside drawn
    // over it within puffs 1.8 points smaller. The sides get no rim, so that
    // neighbouring columns join.
    cloudShape(cr);
    cairo_clip(cr);
    setColor(cr, rgb(140, 174, 214));
    cairo_paint(cr);
    cairo_rectangle(cr, 0, 0, 96, 592 - 19);
    cloudPuffs(cr, 0, 1.8);
    // A second clip narrows the first, so from here to the restore the rim can no longer be
    // painted over.
    cairo_clip(cr);
    // The body is one even white from top to bottom: columns hang at
    // different heights, and shading that followed a column's own bottom up
    // its sides met its neighbour's at another height, a faint line down
    // every joint. The lower end's cool tone is the puffs' own, below.
    setColor(cr, rgb(246, 250, 255));
    cairo_paint(cr);
    // Shaded undersides of the puffs with white tops above them.
    cloudPuffs(cr, 0, 0);
    setColor(cr, rgb(204, 224, 245));
    cairo_fill(cr);
    // Raised by 4.5 and 1.5 smaller, the middle puff ends at 586, while the clip ends at 590.2.
    // The 4.2 points between them keep the darker tone as the shaded underside.
    cloudPuffs(cr, 4.5, 1.5);
    cairo_pattern_t* top = cairo_pattern_create_linear(0, 592 - 44, 0, 592 - 4);
    addStop(top, 0, rgb(255, 255, 255));
    addStop(top, 1, rgb(240, 246, 253));
    cairo_set_source(cr, top);
    cairo_fill(cr);
    cairo_pattern_destroy(top);
    cairo_restore(cr);
}

// --------------------------------------------------------------- the flag --

void drawFlagPole(cairo_t* cr) {
    // The pole is centred on x = 4 in its 8 wide frame and ends at 7 + 139 = 146, the frame's
    // bottom edge.
    cairo_rectangle(cr, 2.2, 7, 3.6, 139);
    cairo_pattern_t* p = cairo_pattern_create_linear(2.2, 0, 5.8, 0);
    addStop(p, 0, rgb(250, 252, 255));
    addStop(p, 0.5, rgb(196, 204, 218));
    addStop(p, 1, rgb(120, 128, 148));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    strokeWith(cr, kInk, 0.8);
    // The knob reaches down to 7.8 and so covers the top of the pole at 7. With its outline it
    // begins at 0.2, just inside the frame.
    circlePath(cr, 4, 4.2, 3.6);
    fillBall(cr, 4, 4.2, 3.8, rgb(255, 246, 170), rgb(255, 200, 40), rgb(200, 120, 10), true);
    strokeWith(cr, kInk, 0.8);
}

void drawFlag(cairo_t* cr) {
    // A waving crimson cloth with a sleeve along the pole.
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 1.5);
    // The control points pull this edge up near the pole and down further out. Those of the lower
    // edge lie 35 below them, -0.5 against 34.5 and 5.5 against 40.5, so the cloth keeps its
    // height through the wave.
    cairo_curve_to(cr, 20, -0.5, 40, 5.5, 73, 2.5);
    cairo_curve_to(cr, 71.5, 14, 74.5, 26, 72.5, 37.5);
    cairo_curve_to(cr, 40, 40.5, 20, 34.5, 0, 38.5);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 74, 0);
    addStop(p, 0.00, rgb(170, 28, 52));
    addStop(p, 0.30, rgb(214, 50, 72));
    addStop(p, 0.55, rgb(184, 34, 58));
    addStop(p, 0.80, rgb(210, 48, 70));
    addStop(p, 1.00, rgb(176, 30, 54));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_rectangle(cr, 0, 0, 3.5, 40);
    setColor(cr, rgb(128, 18, 40));
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    strokeWith(cr, kInk, 1.2);
}

// ------------------------------------------------------------ the frames --

std::vector<FrameArt> commonFrameArts() {
    std::vector<FrameArt> arts;
    // Sizes are in points, and each drawing function works from the frame's own top left corner.
    // The order of the calls is the order of the result, so a new frame must go where
    // COMMON_FRAMES has it.
    auto add = [&](const char* name, int w, int h, std::function<void(cairo_t*)> draw) {
        arts.push_back({name, w, h, std::move(draw)});
    };
    add(FRAME_TOM, 80, 80, [](cairo_t* cr) { drawTom(cr, 40, 40, 40, Mood::Normal); });
    add(FRAME_TOM_BLACK_OUT, 80, 80, [](cairo_t* cr) { drawTom(cr, 40, 40, 40, Mood::BlackOut); });
    add(FRAME_CLOUD, 96, 592, drawCloud);
    add(FRAME_BUTTON, 150, 44, [](cairo_t* cr) { drawButton(cr, false); });
    add(FRAME_BUTTON_PRESSED, 150, 44, [](cairo_t* cr) { drawButton(cr, true); });
    add(FRAME_BUTTON_SOUND, 36, 36, [](cairo_t* cr) { drawSoundButton(cr, true, false); });
    add(FRAME_BUTTON_SOUND_PRESSED, 36, 36, [](cairo_t* cr) { drawSoundButton(cr, true, true); });
    add(FRAME_BUTTON_SILENT, 36, 36, [](cairo_t* cr) { drawSoundButton(cr, false, false); });
    add(FRAME_BUTTON_SILENT_PRESSED, 36, 36, [](cairo_t* cr) { drawSoundButton(cr, false, true); });
    add(FRAME_SLIDER, 160, 36, drawSlider);
    add(FRAME_SLIDER_BAR, 146, 8, drawSliderBar);
    add(FRAME_SLIDER_BALL, 14, 14, drawSliderBall);
    add(FRAME_PANEL_LEVEL, 104, 36, drawPanelLevel);
    add(FRAME_PANEL_TIP, 384, 156, drawPanelTip);
    add(FRAME_PANEL_TIP_ICON, 22, 22, drawPanelTipIcon);
    add(FRAME_PANEL_MESSAGE, 380, 116, drawPanelMessage);
    // The radius of 50 fills the frame from edge to edge, like the 40 in the 80 point frames.
    add(FRAME_PANEL_MESSAGE_SORROW_ICON, 100, 100, [](cairo_t* cr) { drawTom(cr, 50, 50, 50, Mood::Sorrow); });
    add(FRAME_PANEL_MESSAGE_HAPPY_ICON, 100, 100, [](cairo_t* cr) { drawTom(cr, 50, 50, 50, Mood::Happy); });
    add(FRAME_OBSTACLE_ORANGE, 56, 56, [](cairo_t* cr) { drawObstacle(cr, true); });
    add(FRAME_OBSTACLE_WHITE, 56, 56, [](cairo_t* cr) { drawObstacle(cr, false); });
    add(FRAME_FLAG, 74, 40, drawFlag);
    add(FRAME_FLAG_POLE, 8, 146, drawFlagPole);
    add(FRAME_CANDY_SCORE, 32, 32, [](cairo_t* cr) { drawCandy(cr, 1, 16, 16, 16); });
    // The index counts from 0 and the types from 1, so FRAME_CANDY[4] is type 5. i is captured by
    // value because the drawing runs after the loop has moved on.
    for (int i = 0; i < 5; ++i)
        add(FRAME_CANDY[i], 40, 40, [i](cairo_t* cr) { drawCandy(cr, i + 1, 20, 20, 20); });
    // The height comes from the game's constant, cut to whole points, so the picture follows a
    // change made there.
    add(FRAME_GROUND_FOUNDATION, 384, static_cast<int>(FOUNDATION_HEIGHT), drawFoundation);
    return arts;
}

}  // namespace assetgen
