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
              {polygon({{-192, -237}, {-192, 46}, {-128, 46}, {-128, -237}}),
                  polygon({{-128, -237}, {-128, 46}, {-88, 34}, {-48, 14}, {-48, -237}}),
                  polygon({{-48, -237}, {-48, 14}, {-8, 4}, {32, -11}, {32, -237}}),
                  polygon({{32, -237}, {32, -11}, {72, -24}, {112, -38}, {112, -237}}),
                  polygon({{112, -237}, {112, -38}, {192, -50}, {192, -237}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(2, 17)
