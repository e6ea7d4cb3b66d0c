// Slide 2_39: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_39::layout() {
    static const SlideLayout layout =
        slide(2, 39, {310, 346, 382, 418},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -201}, {-192, -14}, {0, -14}, {0, -201}}),
                  polygon({{0, -201}, {0, -14}, {192, 10}, {192, -201}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 39)
