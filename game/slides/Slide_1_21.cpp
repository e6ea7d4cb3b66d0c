// Slide 1_21: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_21::layout() {
    static const SlideLayout layout =
        slide(1, 21, {466, 442, 466, 442},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -204}, {-192, 13}, {192, 7}, {192, -204}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 21)
