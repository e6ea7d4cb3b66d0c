// Slide 2_21: 1 moving obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_21::layout() {
    static const SlideLayout layout =
        slide(2, 21, {454, 406, 406, 406},
              // pieces, in creation order
              {movingObstacle(ORANGE, DOWN, 79, 47, 425),
                  candy(143, 378)},
              // animated pieces
              {1},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -201}, {-192, -14}, {192, 10}, {192, -201}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 21)
