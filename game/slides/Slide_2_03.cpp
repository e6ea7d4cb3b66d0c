// Slide 2_03: 1 moving obstacle.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_03::layout() {
    static const SlideLayout layout =
        slide(2, 3, {274, 274, 454, 454},
              // pieces, in creation order
              {movingObstacle(ORANGE, DOWN, 67, 317, 413)},
              // animated pieces
              {1},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -202}, {-192, -13}, {0, -13}, {0, -202}}),
                  polygon({{0, -202}, {0, 11}, {192, 11}, {192, -202}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 03)
