/*
 * Draws one tall picture in two parts, the common frames at double size and below them a grid of
 * mock screens, and writes it as a PNG. writePreview first works out where each frame goes,
 * because the surface needs its full height when it is created, and only then draws. The mock
 * functions take a screen's top-left corner on the page and look frames up by name in a Library,
 * which points into the caller's list. Later drawing covers earlier drawing, so the order of calls
 * is the stacking order. Cairo keeps the first error on the context, so one check at the end
 * covers all the drawing.
 */
#include "preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/GameConstants.h"
#include "art.h"

namespace assetgen {

namespace {

constexpr int kWidth = 1600;
constexpr int kMargin = 24;
// The size of a mock screen in points, also used for the grid's cells. mockSlide repeats the 384
// as a plain number for the foundation's tint, so the two must change together.
constexpr double kScreenW = 384, kScreenH = 682;

void text(cairo_t* cr, const std::string& s, double x, double y, double size, Rgb c, double align = 0.0,
          bool bold = false) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // (x, y) is the anchor: `align` 0 left, 0.5 centre, 1 right; y is the text's middle.
    cairo_move_to(cr, x - e.x_advance * align, y + (fe.ascent - fe.descent) / 2);
    setColor(cr, c);
    cairo_show_text(cr, s.c_str());
    // Showing text leaves a current point at its end; without this the next shape could be joined
    // to it, or the next clip could take it in.
    cairo_new_path(cr);
}

void drawArt(cairo_t* cr, const FrameArt& art, double x, double y, double scale = 1.0, double angle = 0.0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    if (angle != 0.0) {
        // Turns about the middle of the scaled picture, so x and y stay the top-left corner it
        // would have upright. The clip below is set after the turn and leans with the picture.
        cairo_translate(cr, art.width * scale / 2, art.height * scale / 2);
        cairo_rotate(cr, angle);
        cairo_translate(cr, -art.width * scale / 2, -art.height * scale / 2);
    }
    cairo_scale(cr, scale, scale);
    cairo_rectangle(cr, 0, 0, art.width, art.height);  // as in a texture, nothing outside the frame
    cairo_clip(cr);
    art.draw(cr);
    cairo_restore(cr);
}

// Holds pointers only, so the list of frames must outlive it and must not be resized. A name that
// is not in the list makes at() throw.
struct Library {
    std::map<std::string, const FrameArt*> byName;
    const FrameArt& operator[](const char* name) const { return *byName.at(name); }
};

// A slide as it shows on the screen; (ox, oy) is the screen's top-left.
void mockSlide(cairo_t* cr, const Library& lib, const PreviewSlide& s, double ox, double oy, bool titled = true) {
    const SlideLayout& L = *s.layout;
    auto X = [&](double sx) { return ox + sx; };
    // Slides measure y upwards from the screen's bottom, the page downwards: 0 becomes oy + 682
    // and 592 becomes oy + 90. drawArt wants the top edge, so callers add a picture's height to
    // its bottom before converting.
    auto Y = [&](double sy) { return oy + kScreenH - sy; };
    cairo_save(cr);
    cairo_rectangle(cr, ox, oy, kScreenW, kScreenH);
    cairo_clip(cr);
    setColor(cr, palette::kSky);
    cairo_paint(cr);
    // The foundation's top is one point above the ground picture's bottom edge, and the ground,
    // drawn later, overlaps it there. The tint comes between the two so that it colours the
    // foundation and not the ground.
    drawArt(cr, lib[FRAME_GROUND_FOUNDATION], X(0), Y(GROUND_LINE_Y + 1));
    // The level's tint of the shared foundation, as its slides give it.
    cairo_save(cr);
    cairo_rectangle(cr, X(0), Y(GROUND_LINE_Y + 1), 384, FOUNDATION_HEIGHT);
    cairo_clip(cr);
    tintAsTheLevelDoes(cr, L.level);
    cairo_restore(cr);
    drawArt(cr, s.ground, X(0), Y(GROUND_LINE_Y + s.ground.height));
    for (int i = 0; i < 4; ++i) drawArt(cr, lib[FRAME_CLOUD], X(SLIDE_CLOUD_COLUMN_X[i]), Y(L.cloudBottoms[i] + 592));
    for (int i = 0; i < L.pieceCount; ++i) {
        const PieceLayout& p = L.pieces[i];
        const double cx = X(p.centre.x), cy = Y(p.centre.y);
        switch (p.kind) {
            // Consecutive pieces step through the five candy pictures, starting from the slide's
            // number: on slide 3, piece 0 takes index 3 and piece 2 takes index 0. Pieces of other
            // kinds use up an index too.
            case PieceKind::CANDY: drawArt(cr, lib[FRAME_CANDY[(L.number + i) % 5]], cx - 20, cy - 20); break;
            case PieceKind::FLAG: {
                const FrameArt& pole = lib[FRAME_FLAG_POLE];
                drawArt(cr, pole, cx - 4, cy - 73);
                drawArt(cr, lib[FRAME_FLAG], cx + 41 - 37, cy - 41 - 20);
                text(cr, "End", cx + 4, cy - 41, 15, rgb(252, 219, 140));
                break;
            }
            default: {
                const char* frame = p.look == OBSTACLE_TYPE_ORANGE ? FRAME_OBSTACLE_ORANGE : FRAME_OBSTACLE_WHITE;
                // A leaned obstacle is turned by 45 degrees about its own middle, so the same
                // corner serves both cases.
                drawArt(cr, lib[frame], cx - 28, cy - 28, 1.0, p.leaned ? M_PI / 4 : 0.0);
                break;
            }
        }
    }
    // The clip has to go before the title is written, since the title stands above the screen.
    cairo_restore(cr);
    if (!titled) return;
    char id[48];
    std::snprintf(id, sizeof id, "slide %d_%02d  (ground %d high)", L.level, L.number, s.ground.height);
    text(cr, id, ox, oy - 12, 13, rgb(30, 40, 60), 0.0, true);
}

void mockHud(cairo_t* cr, const Library& lib, double ox, double oy) {
    const FrameArt& slider = lib[FRAME_SLIDER];
    drawArt(cr, slider, ox + 3, oy + 3);
    const double sy = oy + 3 + 36;  // the slider's bottom edge on the screen
    drawArt(cr, lib[FRAME_SLIDER_BAR], ox + 3 + 7, sy - 10);
    cairo_save(cr);
    cairo_rectangle(cr, ox + 3 + 7, sy - 10, 146 * 0.4, 8);
    cairo_clip(cr);
    drawArt(cr, lib[FRAME_SLIDER_BAR], ox + 3 + 7, sy - 10);
    cairo_restore(cr);
    // The filled part is 146 * 0.4 = 58.4 points long, and the ball starts 7 points before its
    // end. The clip above uses the same two numbers, so change them together.
    drawArt(cr, lib[FRAME_SLIDER_BALL], ox + 3 + 7 + 146 * 0.4 - 7, sy - 13);
    // The three labels are anchored at the bar's left end, middle and right end, 10, 83 and 156
    // points from ox, and aligned to match.
    text(cr, "0km", ox + 3 + 7, sy - 23.3, 11, {1, 1, 1});
    text(cr, "1.5km", ox + 3 + 80, sy - 23.3, 11, {1, 1, 1}, 0.5);
    text(cr, "3km", ox + 3 + 153, sy - 23.3, 11, {1, 1, 1}, 1.0);
    drawArt(cr, lib[FRAME_BUTTON_SOUND], ox + 165, oy + 3);
    drawArt(cr, lib[FRAME_PANEL_LEVEL], ox + 203, oy + 3);
    text(cr, "Level 1", ox + 203 + 52, oy + 3 + 18, 25, {1, 1, 1}, 0.5);
}

void mockDialogs(cairo_t* cr, const Library& lib, const PreviewSlide& s, double ox, double oy) {
    // Left untitled because writePreview puts its own caption in the same place.
    mockSlide(cr, lib, s, ox, oy, false);
    cairo_rectangle(cr, ox, oy, kScreenW, kScreenH);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.54);
    cairo_fill(cr);
    const Rgb dialogText = rgb(239, 190, 133);
    // The tip panel, its top at 470 on the screen.
    const double tipTop = oy + kScreenH - 470, tipBottom = tipTop + 156;
    drawArt(cr, lib[FRAME_PANEL_TIP], ox, tipTop);
    const char* lines[3] = {"Eat 18 candies or more", "Tap to fly up", "Mind the spikes"};
    for (int i = 0; i < 3; ++i) {
        const double iy = tipTop + 12 + 34 * i;  // icon top
        drawArt(cr, lib[FRAME_PANEL_TIP_ICON], ox + 64, iy);
        text(cr, lines[i], ox + 91, iy + 11, 25, dialogText);
    }
    drawArt(cr, lib[FRAME_BUTTON], ox + 64, tipBottom - 3 - 44);
    text(cr, "Start", ox + 64 + 75, tipBottom - 3 - 22, 25, {1, 1, 1}, 0.5);
    // The message panel below it.
    const double mTop = oy + kScreenH - 250, mBottom = mTop + 116;
    drawArt(cr, lib[FRAME_PANEL_MESSAGE], ox + 2, mTop);
    drawArt(cr, lib[FRAME_PANEL_MESSAGE_HAPPY_ICON], ox + 2 + 3, mTop + 8);
    text(cr, "You did it!", ox + 2 + 116, mTop + 4 + 29, 25, dialogText);
    drawArt(cr, lib[FRAME_BUTTON_PRESSED], ox + 2 + 116, mBottom - 3 - 44);
    // The caption sits one point lower than on the unpressed buttons, to go with the pressed
    // picture.
    text(cr, "Next Level", ox + 2 + 116 + 75, mBottom - 3 - 22 + 1, 25, {1, 1, 1}, 0.5);
    drawArt(cr, lib[FRAME_PANEL_MESSAGE], ox + 2, mBottom + 10);
    drawArt(cr, lib[FRAME_PANEL_MESSAGE_SORROW_ICON], ox + 2 + 3, mBottom + 18);
    text(cr, "Only 7 candies", ox + 2 + 116, mBottom + 14 + 29, 25, dialogText);
    drawArt(cr, lib[FRAME_BUTTON], ox + 2 + 116, mBottom + 10 + 116 - 3 - 44);
    text(cr, "Retry", ox + 2 + 116 + 75, mBottom + 10 + 116 - 3 - 22, 25, {1, 1, 1}, 0.5);
}

}  // namespace

bool writePreview(const std::string& path, const std::vector<FrameArt>& common, const std::vector<PreviewSlide>& slides,
                  std::string& error) {
    Library lib;
    for (const FrameArt& a : common) lib.byName[a.name] = &a;

    // Lay the common frames out at 2x in rows.
    struct Cell {
        const FrameArt* art;
        double x, y;
    };
    std::vector<Cell> cells;
    // A one-pixel surface, there only because cairo needs a context to measure text. The font and
    // size set below must match those of the name labels, or the columns would be spaced for the
    // wrong widths.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* measure = cairo_create(scratch);
    cairo_select_font_face(measure, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(measure, 12);
    double x = kMargin, y = 70, rowH = 0;
    for (const FrameArt& a : common) {
        cairo_text_extents_t e;
        cairo_text_extents(measure, a.name.c_str(), &e);
        // A cell is as wide as its picture or its name, whichever is wider. The extra 40 points of
        // height hold the two label lines, centred 16 and 31 points below the picture.
        const double w = std::max(a.width * 2.0, e.x_advance), h = a.height * 2.0 + 40;
        // Starts a new row when the cell would cross the right margin at 1576: at x = 1400 a cell
        // 200 wide wraps. The row's tallest cell sets how far down the next one begins.
        if (x + w > kWidth - kMargin) {
            x = kMargin;
            y += rowH + 18;
            rowH = 0;
        }
        cells.push_back({&a, x, y});
        x += w + 20;
        rowH = std::max(rowH, h);
    }
    cairo_destroy(measure);
    cairo_surface_destroy(scratch);
    // The loop never closes the last row, so its height is added here. The 70 points leave room
    // for the heading and for the titles above the first screens.
    const double slidesTop = y + rowH + 70;
    const int perRow = 4;
    const double cellW = kScreenW + 14, cellH = kScreenH + 40;
    // One more screen for the dialogs, but none without slides, as they need a slide behind them
    // and the index below divides by the count. The rows are rounded up: 8 slides make 9 screens
    // and 3 rows.
    const int mocks = static_cast<int>(slides.size()) + (slides.empty() ? 0 : 1);
    const int rows = (mocks + perRow - 1) / perRow;
    const int height = static_cast<int>(slidesTop + rows * cellH + kMargin);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, height);
    cairo_t* cr = cairo_create(surface);
    setColor(cr, rgb(226, 238, 246));
    cairo_paint(cr);
    text(cr, "Pelmora - common frames at 2x", kMargin, 36, 24, rgb(30, 40, 60), 0.0, true);
    for (const Cell& c : cells) {
        cairo_rectangle(cr, c.x - 4, c.y - 4, c.art->width * 2 + 8, c.art->height * 2 + 8);
        setColor(cr, palette::kSky);
        cairo_fill(cr);
        drawArt(cr, *c.art, c.x, c.y, 2.0);
        const std::string size = std::to_string(c.art->width) + " x " + std::to_string(c.art->height) + " points";
        text(cr, c.art->name, c.x, c.y + c.art->height * 2 + 16, 12, rgb(30, 40, 60));
        text(cr, size, c.x, c.y + c.art->height * 2 + 31, 12, rgb(90, 100, 120));
    }
    text(cr, "Slides with a layout, and the HUD and dialogs (1x)", kMargin, slidesTop - 44, 24, rgb(30, 40, 60), 0.0,
         true);
    for (int i = 0; i < mocks; ++i) {
        // Fills the grid row by row: screen 5 goes to column 1 of row 1, at x = 24 + 398 = 422.
        const double ox = kMargin + (i % perRow) * cellW, oy = slidesTop + (i / perRow) * cellH;
        if (i < static_cast<int>(slides.size())) {
            mockSlide(cr, lib, slides[static_cast<std::size_t>(i)], ox, oy);
            if (i == 0) {
                drawTom(cr, ox + 96, oy + kScreenH - 330, 40 * 0.6, Mood::Normal);
                mockHud(cr, lib, ox, oy);
            }
        } else {
            // Uses the second slide as the backdrop, or the first when there is only one.
            mockDialogs(cr, lib, slides[1 % slides.size()], ox, oy);
            text(cr, "dialogs over the backdrop", ox, oy - 12, 13, rgb(30, 40, 60), 0.0, true);
        }
    }
    // Read before the context is destroyed. It also reports a surface that could not be created,
    // and a failed drawing is not written to disk.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_status_t written = status;
    if (status == CAIRO_STATUS_SUCCESS) written = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (written != CAIRO_STATUS_SUCCESS) {
        error = path + ": cannot draw or write the preview: " + cairo_status_to_string(written);
        return false;
    }
    return true;
}

}  // namespace assetgen
