// Slide 1_24: 4 static obstacles, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_24::layout() {
    static const SlideLayout layout =
        slide(1, 24, {454, 454, 442, 442},
              // pieces, in creation order
              {staticObstacle(WHITE, -1, 285),
                  staticObstacle(WHITE, 57, 285),
                  staticObstacle(ORANGE, 115, 273),
                  staticObstacle(WHITE, 197, 285, LEANED),
                  candy(308, 285)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 24)
