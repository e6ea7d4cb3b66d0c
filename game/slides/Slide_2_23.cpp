// Slide 2_23: 1 static obstacle, 1 moving obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_23::layout() {
    static const SlideLayout layout =
        slide(2, 23, {430, 430, 430, 430},
              // pieces, in creation order
              {staticObstacle(WHITE, 66, 280),
                  movingObstacle(ORANGE, RIGHT, 133, 124, 280),
                  candy(335, 280)},
              // animated pieces
              {2},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 23)
