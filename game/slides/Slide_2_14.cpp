// Slide 2_14: 1 rotating obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_14::layout() {
    static const SlideLayout layout =
        slide(2, 14, {274, 358, 358, 274},
              // pieces, in creation order
              {rotatingObstacle(WHITE, CLOCKWISE, 191, 176),
                  candy(191, 330)},
              // animated pieces
              {1},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 14)
