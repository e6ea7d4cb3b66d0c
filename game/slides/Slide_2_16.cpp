// Slide 2_16: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_16::layout() {
    static const SlideLayout layout =
        slide(2, 16, {454, 466, 454, 466},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -219}, {-192, -8}, {192, 28}, {192, -219}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 16)
