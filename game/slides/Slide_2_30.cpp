// Slide 2_30: 1 rotating obstacle.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_30::layout() {
    static const SlideLayout layout =
        slide(2, 30, {466, 466, 454, 466},
              // pieces, in creation order
              {rotatingObstacle(ORANGE, CLOCKWISE, 47, 319)},
              // animated pieces
              {1},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -204}, {-192, 13}, {-48, 13}, {-48, -204}}),
                  polygon({{-48, -204}, {-48, 13}, {192, 1}, {192, -204}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 30)
