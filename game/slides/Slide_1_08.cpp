// Slide 1_08: 2 static obstacles, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_08::layout() {
    static const SlideLayout layout =
        slide(1, 8, {346, 346, 346, 346},
              // pieces, in creation order
              {staticObstacle(ORANGE, 95, 166),
                  staticObstacle(WHITE, 287, 178),
                  candy(191, 166)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 08)
