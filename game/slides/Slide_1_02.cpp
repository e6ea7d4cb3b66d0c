// Slide 1_02: 1 candy.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_02::layout() {
    static const SlideLayout layout =
        slide(1, 2, {466, 466, 442, 466},
              // pieces, in creation order
              {candy(239, 414)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -283}, {-192, -10}, {-105, -10}, {-105, -283}}),
                  polygon({{-105, -283}, {-105, -10}, {-1, 92}, {187, 92}, {187, -283}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 02)
