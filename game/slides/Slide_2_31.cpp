// Slide 2_31: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_31::layout() {
    static const SlideLayout layout =
        slide(2, 31, {418, 382, 346, 310},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -198}, {-192, 7}, {192, -11}, {192, -198}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 31)
