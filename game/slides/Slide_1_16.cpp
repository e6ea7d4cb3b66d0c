// Slide 1_16: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_16::layout() {
    static const SlideLayout layout =
        slide(1, 16, {370, 346, 322, 298},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -198}, {-192, 7}, {192, -11}, {192, -198}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 16)
