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
              {polygon({{-192, -207}, {-192, -20}, {-96, -20}, {-96, -207}}),
                  polygon({{-96, -207}, {-96, -8}, {48, -8}, {48, -207}}),
                  polygon({{48, -207}, {48, 16}, {192, 16}, {192, -207}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 11)
