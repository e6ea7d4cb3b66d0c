// Slide 1_18: 4 static obstacles, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_18::layout() {
    static const SlideLayout layout =
        slide(1, 18, {346, 346, 346, 346},
              // pieces, in creation order
              {staticObstacle(WHITE, 258, 305),
                  staticObstacle(WHITE, 181, 293),
                  staticObstacle(ORANGE, 123, 305),
                  staticObstacle(WHITE, 65, 305),
                  candy(335, 305)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 18)
