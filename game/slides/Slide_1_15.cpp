// Slide 1_15: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_15::layout() {
    static const SlideLayout layout =
        slide(1, 15, {466, 442, 418, 394},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -207}, {-192, -20}, {0, 16}, {192, -2}, {192, -207}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 15)
