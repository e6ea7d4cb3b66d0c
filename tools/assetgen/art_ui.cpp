// The HUD and the dialogs: warm dark panels with a caramel rim, green buttons.
#include <cmath>

#include "art.h"

namespace assetgen {

using namespace palette;

namespace {

// Serves both as the outline of the panels and, at 0.85 opacity, as the slider's groove.
constexpr Rgb kPanelInk = rgb(40, 22, 14);

/// A panel: a dark outline, a caramel rim `border` thick and a deep brown inside.
void panelBox(cairo_t* cr, double x, double y, double w, double h, double r, double border, bool pressed = false) {
    // The layers are painted from the outside in, each covering the middle of the one before, so
    // their order matters. Every inset is also taken off the corner radius, which keeps the
    // corners concentric; `r` therefore has to stay above 1.2 + `border` + 1.2.
    const double ink = 1.2;
    roundRectPath(cr, x, y, w, h, r);
    setColor(cr, kPanelInk);
    cairo_fill(cr);
    roundRectPath(cr, x + ink, y + ink, w - 2 * ink, h - 2 * ink, r - ink);
    fillVertical(cr, y, y + h, pressed ? rgb(196, 136, 72) : rgb(248, 200, 126),
                 pressed ? rgb(160, 100, 50) : rgb(204, 136, 66));
    // For the slider's panel, with r 9 and border 2.2, this is 3.4, so the brown inside starts 3.4
    // points in with a corner radius of 5.6.
    const double in = ink + border;
    roundRectPath(cr, x + in, y + in, w - 2 * in, h - 2 * in, r - in);
    fillVertical(cr, y + in, y + h - in, pressed ? darker(kPanel, 0.25) : lighter(kPanel, 0.06),
                 pressed ? darker(kPanelDeep, 0.2) : kPanelDeep);
    // A faint light line just inside the rim.
    roundRectPath(cr, x + in + 1.2, y + in + 1.2, w - 2 * in - 2.4, h - 2 * in - 2.4, r - in - 1.2);
    strokeWith(cr, rgb(255, 220, 170), 0.8, false, pressed ? 0.06 : 0.14);
}

// The outline runs from y 9.5 to 26.5, centred on 18, the middle of the 36-point button; `dx` and
// `dy` shift it whole.
void speaker(cairo_t* cr, double dx, double dy, Rgb c) {
    cairo_new_path(cr);
    cairo_move_to(cr, 8.5 + dx, 14.5 + dy);
    cairo_line_to(cr, 12.5 + dx, 14.5 + dy);
    cairo_line_to(cr, 18 + dx, 9.5 + dy);
    cairo_line_to(cr, 18 + dx, 26.5 + dy);
    cairo_line_to(cr, 12.5 + dx, 21.5 + dy);
    cairo_line_to(cr, 8.5 + dx, 21.5 + dy);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The path is kept so that the stroke in the same colour can thicken the shape by 0.7 points
    // all round.
    cairo_fill_preserve(cr);
    strokeWith(cr, c, 1.4);
}

}  // namespace

void drawSlider(cairo_t* cr) {
    panelBox(cr, 0, 0, 160, 36, 9, 2.2);
    // The groove that the bar lies in (the bar is centred 6 points above the bottom).
    roundRectPath(cr, 5, 25, 150, 10, 5);
    setColor(cr, kPanelInk, 0.85);
    cairo_fill(cr);
}

void drawSliderBar(cairo_t* cr) {
    // Half see-through: where the filled part lies over the empty bar it shows twice as strong.
    roundRectPath(cr, 0.5, 0.5, 145, 7, 3.5);
    // Two layers at 0.55 cover 1 - 0.45 * 0.45, about 0.8 of what lies beneath. An opaque colour
    // would hide the difference between filled and empty.
    setColor(cr, rgb(255, 236, 170), 0.55);
    cairo_fill(cr);
    roundRectPath(cr, 2.5, 1.3, 141, 2.2, 1.1);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
}

void drawSliderBall(cairo_t* cr) {
    // With half of the 1.3 outline the ball reaches 6.85 points from its centre at 7, so it just
    // fits a 14-point square.
    circlePath(cr, 7, 7, 6.2);
    fillBall(cr, 7, 7, 6.8, kTomLight, kTom, kTomShade, true);
    strokeWith(cr, kInk, 1.3);
    shine(cr, 5, 4.6, 1.8, 1.0, -0.7, 0.85);
}

void drawSoundButton(cairo_t* cr, bool sound, bool pressed) {
    panelBox(cr, 0, 0, 36, 36, 9, 2.0, pressed);
    // A pressed button keeps its panel in place and only darkens it; the icon moves down by one
    // point.
    const double d = pressed ? 1.0 : 0.0;
    const Rgb icon = pressed ? rgb(214, 200, 186) : rgb(255, 255, 255);
    speaker(cr, 0, d, icon);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (sound) {
        for (int i = 0; i < 2; ++i) {
            // cairo_arc draws a line from the current point if there is one, so each arc starts on
            // an empty path. The radii are 4.5 and 9.
            cairo_new_path(cr);
            cairo_arc(cr, 18, 18 + d, 4.5 + i * 4.5, -0.3 * M_PI, 0.3 * M_PI);
            strokeWith(cr, icon, 2.0);
        }
    } else {
        const Rgb cross = pressed ? rgb(210, 90, 70) : rgb(255, 106, 84);
        cairo_new_path(cr);
        cairo_move_to(cr, 21.5, 14 + d);
        cairo_line_to(cr, 28.5, 22 + d);
        cairo_move_to(cr, 28.5, 14 + d);
        cairo_line_to(cr, 21.5, 22 + d);
        strokeWith(cr, cross, 2.6);
    }
}

void drawPanelLevel(cairo_t* cr) { panelBox(cr, 0, 0, 104, 36, 10, 2.2); }

void drawPanelTip(cairo_t* cr) {
    panelBox(cr, 0, 0, 384, 156, 14, 2.6);
    // A soft glow in the upper middle.
    cairo_save(cr);
    // The rim ends 1.2 + 2.6 = 3.8 points in, so a clip at 4 keeps the glow off it. cairo_paint
    // fills the whole clip, and the restore below lifts that clip again.
    roundRectPath(cr, 4, 4, 376, 148, 10);
    cairo_clip(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(192, 20, 10, 192, 20, 220);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.85, 0.6, 0.10);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.85, 0.6, 0.0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

void drawPanelTipIcon(cairo_t* cr) {
    cairo_new_path(cr);
    for (int i = 0; i < 10; ++i) {
        // Steps of 36 degrees from straight up, y being down: even points are the tips at 10.2,
        // odd ones the notches at 4.6. The first tip lands at (11, 1.4).
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? 4.6 : 10.2;
        cairo_line_to(cr, 11 + r * std::cos(a), 11.6 + r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fillBall(cr, 11, 11.6, 10, rgb(255, 250, 190), rgb(255, 206, 50), rgb(226, 140, 20), true);
    strokeWith(cr, kInk, 1.2);
    shine(cr, 8.6, 9, 1.8, 1.0, -0.6, 0.8);
}

void drawPanelMessage(cairo_t* cr) {
    panelBox(cr, 0, 0, 380, 116, 14, 2.6);
    // A lighter spot behind the face at the left.
    circlePath(cr, 53, 58, 49);
    // The spot still has 0.04 opacity at its edge, so it ends in a faint visible circle instead of
    // fading out. It starts at x 4, just inside the 3.8-point rim.
    cairo_pattern_t* p = cairo_pattern_create_radial(53, 58, 10, 53, 58, 49);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.86, 0.62, 0.18);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.86, 0.62, 0.04);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void drawButton(cairo_t* cr, bool pressed) {
    const Rgb ink = rgb(22, 70, 30);
    const double depth = pressed ? 1.5 : 4.0;
    roundRectPath(cr, 0, 0, 150, 44, 16);
    setColor(cr, ink);
    cairo_fill(cr);
    roundRectPath(cr, 1.3, 1.3, 147.4, 41.4, 14.7);
    setColor(cr, kButtonDeep);
    cairo_fill(cr);
    // The face is 37.4 high in both states and only slides down. Released, it spans 1.3 to 38.7
    // and leaves 4 points of the deep green below; pressed, it spans 3.8 to 41.2 and leaves 1.5.
    const double top = 1.3 + (4.0 - depth), h = 41.4 - 4.0;
    roundRectPath(cr, 1.3, top, 147.4, h, 14.7);
    if (pressed)
        fillVertical(cr, top, top + h, rgb(60, 150, 58), rgb(34, 116, 42));
    else
        fillVertical(cr, top, top + h, rgb(92, 192, 76), rgb(40, 140, 50));
    if (!pressed) {  // gloss on the upper half
        roundRectPath(cr, 6, top + 2, 138, h * 0.42, 10);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, top + 2, 0, top + 2 + h * 0.42);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.42);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.08);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    } else {  // a shadow under the top edge: pushed in
        roundRectPath(cr, 1.3, top, 147.4, h, 14.7);
        // The path is the whole face, but past its last stop the gradient stays fully clear, so
        // only the top 8 points darken.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, top + 8);
        cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.3);
        cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
}

}  // namespace assetgen
