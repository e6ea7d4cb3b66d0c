// Slide 1_06: 1 static obstacle.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_06::layout() {
    static const SlideLayout layout =
        slide(1, 6, {466, 454, 466, 466},
              // pieces, in creation order
              {staticObstacle(ORANGE, 143, 307, LEANED)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -225}, {-192, 22}, {-96, 22}, {-96, -225}}),
                  polygon({{-96, -225}, {-96, -2}, {48, -2}, {48, -225}}),
                  polygon({{48, -225}, {48, -2}, {192, 34}, {192, -225}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 06)
