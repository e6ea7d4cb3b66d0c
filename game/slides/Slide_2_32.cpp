// Slide 2_32: 1 static obstacle, 1 twinkling obstacle.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_32::layout() {
    static const SlideLayout layout =
        slide(2, 32, {274, 310, 334, 358},
              // pieces, in creation order
              {staticObstacle(ORANGE, 239, 166),
                  twinklingObstacle(WHITE, 335, 190, LEANED)},
              // animated pieces
              {2},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 32)
