// Slide 2_06: 1 static obstacle, 1 twinkling obstacle, 2 candies.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_06::layout() {
    static const SlideLayout layout =
        slide(2, 6, {454, 454, 454, 454},
              // pieces, in creation order
              {staticObstacle(ORANGE, 47, 283),
                  twinklingObstacle(WHITE, 239, 283, LEANED),
                  candy(143, 283),
                  candy(326, 283)},
              // animated pieces
              {2},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -202}, {-192, 11}, {192, -13}, {192, -202}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 06)
