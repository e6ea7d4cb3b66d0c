// Slide 1_10: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_10::layout() {
    static const SlideLayout layout =
        slide(1, 10, {382, 430, 466, 454},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -201}, {-192, -2}, {-64, -2}, {-64, -201}}),
                  polygon({{-64, -201}, {-64, 10}, {64, 10}, {64, -201}}),
                  polygon({{64, -201}, {64, 10}, {192, -14}, {192, -201}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 10)
