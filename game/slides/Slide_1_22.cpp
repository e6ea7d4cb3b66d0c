// Slide 1_22: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_22::layout() {
    static const SlideLayout layout =
        slide(1, 22, {442, 466, 466, 442},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -201}, {-192, 10}, {192, -14}, {192, -201}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 22)
