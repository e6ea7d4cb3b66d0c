// Slide 2_25: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_25::layout() {
    static const SlideLayout layout =
        slide(2, 25, {430, 382, 334, 286},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -198}, {-192, 7}, {-128, 7}, {-128, -198}}),
                  polygon({{-128, -198}, {-128, 7}, {-88, 5}, {-48, 2}, {-48, -198}}),
                  polygon({{-48, -198}, {-48, 2}, {-8, -1}, {32, -5}, {32, -198}}),
                  polygon({{32, -198}, {32, -5}, {72, -7}, {112, -10}, {112, -198}}),
                  polygon({{112, -198}, {112, -10}, {192, -11}, {192, -198}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 25)
