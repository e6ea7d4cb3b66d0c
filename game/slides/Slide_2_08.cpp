// Slide 2_08: 1 moving obstacle.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_08::layout() {
    static const SlideLayout layout =
        slide(2, 8, {274, 454, 454, 454},
              // pieces, in creation order
              {movingObstacle(ORANGE, UP, 128, 239, 154)},
              // animated pieces
              {1},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 08)
