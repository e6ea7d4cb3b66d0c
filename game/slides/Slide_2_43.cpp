// Slide 2_43: the finish flag.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_43::layout() {
    static const SlideLayout layout =
        slide(2, 43, {298, 382, 382, 382},
              // pieces, in creation order
              {flag(288, 296)},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -240}, {-192, -53}, {5, -53}, {5, -240}}),
                  polygon({{5, -240}, {5, 49}, {192, 49}, {192, -240}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 43)
