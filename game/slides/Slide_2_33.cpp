// Slide 2_33: 3 static obstacles, 2 candies.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_33::layout() {
    static const SlideLayout layout =
        slide(2, 33, {382, 406, 430, 430},
              // pieces, in creation order
              {staticObstacle(ORANGE, 47, 214),
                  staticObstacle(ORANGE, 239, 262),
                  staticObstacle(WHITE, 239, 204),
                  candy(143, 238),
                  candy(300, 204)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 33)
