// Slide 1_13: 2 static obstacles, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_13::layout() {
    static const SlideLayout layout =
        slide(1, 13, {466, 466, 466, 454},
              // pieces, in creation order
              {staticObstacle(ORANGE, 220, 314),
                  staticObstacle(WHITE, 220, 256),
                  candy(95, 438)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {-42, -2}, {-42, -189}}),
                  polygon({{-42, -189}, {-42, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 13)
