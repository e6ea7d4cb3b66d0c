// Slide 2_18: 3 static obstacles, 1 rotating obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_18::layout() {
    static const SlideLayout layout =
        slide(2, 18, {406, 406, 406, 406},
              // pieces, in creation order
              {staticObstacle(WHITE, 143, 154),
                  staticObstacle(WHITE, 143, 212),
                  staticObstacle(ORANGE, 143, 270),
                  rotatingObstacle(ORANGE, ANTICLOCKWISE, 335, 270),
                  candy(239, 183)},
              // animated pieces
              {4},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 18)
