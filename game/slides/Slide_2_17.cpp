// Slide 2_17: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_2_17::layout() {
    static const SlideLayout layout =
        slide(2, 17, {430, 382, 334, 286},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -219}, {-192, 28}, {-128, 28}, {-128, -219}}),
                  polygon({{-128, -219}, {-128, 28}, {-88, 21}, {-48, 8}, {-48, -219}}),
                  polygon({{-48, -219}, {-48, 8}, {-8, 2}, {32, -8}, {32, -219}}),
                  polygon({{32, -219}, {32, -8}, {72, -15}, {112, -24}, {112, -219}}),
                  polygon({{112, -219}, {112, -24}, {192, -32}, {192, -219}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 17)
