// Slide 2_28: 2 static obstacles, 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_28::layout() {
    static const SlideLayout layout =
        slide(2, 28, {358, 358, 358, 286},
              // pieces, in creation order
              {staticObstacle(WHITE, 162, 317),
                  staticObstacle(ORANGE, 104, 317),
                  candy(239, 317)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 28)
