// Slide 2_07: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_07::layout() {
    static const SlideLayout layout =
        slide(2, 7, {418, 382, 346, 310},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -190}, {-192, -1}, {192, -3}, {192, -190}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 07)
