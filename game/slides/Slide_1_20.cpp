// Slide 1_20: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_20::layout() {
    static const SlideLayout layout =
        slide(1, 20, {370, 394, 418, 442},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -204}, {-192, -17}, {192, 13}, {192, -204}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 20)
