// Slide 1_32: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_32::layout() {
    static const SlideLayout layout =
        slide(1, 32, {382, 382, 382, 382},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -240}, {-192, 49}, {192, 49}, {192, -240}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 32)
