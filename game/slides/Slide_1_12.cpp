// Slide 1_12: 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_12::layout() {
    static const SlideLayout layout =
        slide(1, 12, {274, 286, 334, 274},
              // pieces, in creation order
              {candy(239, 306)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 12)
