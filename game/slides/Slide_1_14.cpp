// Slide 1_14: 2 static obstacles, 2 candies.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_14::layout() {
    static const SlideLayout layout =
        slide(1, 14, {442, 442, 454, 466},
              // pieces, in creation order
              {staticObstacle(ORANGE, 47, 401),
                  staticObstacle(WHITE, 239, 283),
                  candy(108, 401),
                  candy(327, 283)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 14)
