// Slide 2_42: 1 twinkling obstacle.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_42::layout() {
    static const SlideLayout layout =
        slide(2, 42, {274, 358, 358, 274},
              // pieces, in creation order
              {twinklingObstacle(ORANGE, 191, 178, LEANED)},
              // animated pieces
              {1},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -189}, {-192, -2}, {192, -2}, {192, -189}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 42)
