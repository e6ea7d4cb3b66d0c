// Slide 1_07: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_07::layout() {
    static const SlideLayout layout =
        slide(1, 7, {430, 382, 334, 286},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -225}, {-192, 34}, {-96, 34}, {-96, -225}}),
                  polygon({{-96, -225}, {-96, 10}, {0, 10}, {0, -225}}),
                  polygon({{0, -225}, {0, -14}, {96, -14}, {96, -225}}),
                  polygon({{96, -225}, {96, -38}, {192, -38}, {192, -225}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 07)
