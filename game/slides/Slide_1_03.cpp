// Slide 1_03: 1 static obstacle.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_03::layout() {
    static const SlideLayout layout =
        slide(1, 3, {466, 334, 346, 346},
              // pieces, in creation order
              {staticObstacle(ORANGE, 143, 166)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 03)
