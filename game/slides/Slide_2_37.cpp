// Slide 2_37: 2 static obstacles, 1 moving obstacle, 2 candies.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_37::layout() {
    static const SlideLayout layout =
        slide(2, 37, {466, 466, 466, 466},
              // pieces, in creation order
              {staticObstacle(ORANGE, 47, 300),
                  staticObstacle(ORANGE, 47, 242),
                  movingObstacle(WHITE, RIGHT, 153, 105, 300),
                  candy(47, 357),
                  candy(335, 300)},
              // animated pieces
              {3},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 37)
