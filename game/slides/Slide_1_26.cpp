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
              {polygon({{-192, -219}, {-192, 28}, {-96, 28}, {-96, -219}}),
                  polygon({{-96, -219}, {-96, 4}, {0, 4}, {0, -219}}),
                  polygon({{0, -219}, {0, -20}, {96, -20}, {96, -219}}),
                  polygon({{96, -219}, {96, -32}, {192, -32}, {192, -219}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 26)
