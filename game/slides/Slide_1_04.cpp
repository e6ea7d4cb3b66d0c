// Slide 1_04: 3 static obstacles, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_04::layout() {
    static const SlideLayout layout =
        slide(1, 4, {346, 334, 346, 334},
              // pieces, in creation order
              {staticObstacle(ORANGE, -11, 305),
                  staticObstacle(WHITE, 47, 293),
                  staticObstacle(ORANGE, 239, 305),
                  candy(143, 305)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 04)
