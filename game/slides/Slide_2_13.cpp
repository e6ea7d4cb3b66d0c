// Slide 2_13: 1 twinkling obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_13::layout() {
    static const SlideLayout layout =
        slide(2, 13, {274, 358, 358, 274},
              // pieces, in creation order
              {twinklingObstacle(ORANGE, 191, 178, LEANED),
                  candy(191, 330)},
              // animated pieces
              {1},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 13)
