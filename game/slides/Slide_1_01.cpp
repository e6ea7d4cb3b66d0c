// Slide 1_01: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_01::layout() {
    static const SlideLayout layout =
        slide(1, 1, {466, 466, 466, 466},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -232}, {-192, 41}, {192, 41}, {192, -232}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 01)
