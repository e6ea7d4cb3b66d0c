// Slide 2_05: 2 static obstacles, 1 rotating obstacle, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_05::layout() {
    static const SlideLayout layout =
        slide(2, 5, {454, 454, 454, 454},
              // pieces, in creation order
              {rotatingObstacle(ORANGE, CLOCKWISE, 47, 401),
                  staticObstacle(WHITE, 239, 401),
                  staticObstacle(WHITE, 297, 401),
                  candy(143, 401)},
              // animated pieces
              {1},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -202}, {-192, 11}, {192, 11}, {192, -202}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 05)
