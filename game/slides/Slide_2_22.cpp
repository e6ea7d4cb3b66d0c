// Slide 2_22: 2 static obstacles, 1 moving obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_22::layout() {
    static const SlideLayout layout =
        slide(2, 22, {406, 406, 406, 406},
              // pieces, in creation order
              {staticObstacle(ORANGE, -30, 256),
                  movingObstacle(WHITE, RIGHT, 133, 28, 256),
                  staticObstacle(ORANGE, 316, 256),
                  candy(239, 256)},
              // animated pieces
              {2},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -201}, {-192, 10}, {192, -14}, {192, -201}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 22)
