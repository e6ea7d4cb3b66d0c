// Slide 2_27: 2 static obstacles, 2 moving obstacles.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_27::layout() {
    static const SlideLayout layout =
        slide(2, 27, {406, 406, 406, 406},
              // pieces, in creation order
              {staticObstacle(WHITE, 143, 154),
                  movingObstacle(ORANGE, UP, 58, 143, 212),
                  staticObstacle(ORANGE, 335, 365),
                  movingObstacle(WHITE, DOWN, 58, 335, 307)},
              // animated pieces
              {2, 4},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 27)
