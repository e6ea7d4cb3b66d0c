// Slide 1_23: 3 static obstacles, 2 candies.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_23::layout() {
    static const SlideLayout layout =
        slide(1, 23, {466, 466, 466, 466},
              // pieces, in creation order
              {staticObstacle(WHITE, 191, 401),
                  staticObstacle(WHITE, 191, 343),
                  staticObstacle(ORANGE, 183, 285),
                  candy(47, 438),
                  candy(285, 285)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 23)
