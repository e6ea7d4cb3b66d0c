// Slide 1_26: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_26::layout() {
    static const SlideLayout layout =
        slide(1, 26, {430, 382, 334, 286},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -249}, {-192, 58}, {-96, 58}, {-96, -249}}),
                  polygon({{-96, -249}, {-96, 22}, {0, 22}, {0, -249}}),
                  polygon({{0, -249}, {0, -14}, {96, -14}, {96, -249}}),
                  polygon({{96, -249}, {96, -62}, {192, -62}, {192, -249}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 26)
