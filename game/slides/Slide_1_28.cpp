// Slide 1_28: 3 static obstacles.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_28::layout() {
    static const SlideLayout layout =
        slide(1, 28, {466, 454, 454, 274},
              // pieces, in creation order
              {staticObstacle(WHITE, -1, 300, LEANED),
                  staticObstacle(ORANGE, 100, 300),
                  staticObstacle(ORANGE, 158, 300)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 28)
