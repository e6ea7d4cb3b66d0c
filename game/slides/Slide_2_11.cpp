// Slide 2_11: 1 rotating obstacle.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_11::layout() {
    static const SlideLayout layout =
        slide(2, 11, {466, 466, 466, 454},
              // pieces, in creation order
              {rotatingObstacle(ORANGE, CLOCKWISE, 143, 319)},
              // animated pieces
              {1},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -225}, {-192, -38}, {-96, -38}, {-96, -225}}),
                  polygon({{-96, -225}, {-96, -14}, {48, -14}, {48, -225}}),
                  polygon({{48, -225}, {48, 34}, {192, 34}, {192, -225}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 11)
