// Slide 2_09: 2 static obstacles, 1 moving obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_09::layout() {
    static const SlideLayout layout =
        slide(2, 9, {454, 454, 454, 454},
              // pieces, in creation order
              {movingObstacle(ORANGE, RIGHT, 115, 143, 282),
                  staticObstacle(WHITE, 85, 282),
                  staticObstacle(WHITE, -87, 282),
                  candy(335, 282)},
              // animated pieces
              {1},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 09)
