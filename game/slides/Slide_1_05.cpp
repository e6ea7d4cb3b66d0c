// Slide 1_05: no pieces: only the ceiling and the floor change.
#include "slides/CourseSlides.h"
#include "slides/LayoutBuilder.h"

using namespace course;

const SlideLayout& Slide_1_05::layout() {
    static const SlideLayout layout =
        slide(1, 5, {466, 466, 406, 466},
              // pieces, in creation order
              {},
              // animated pieces
              {},
              // floor polygons, relative to the ground picture's centre
              {polygon({{-192, -237}, {-192, -50}, {-96, -26}, {-96, -237}}),
                  polygon({{-96, -237}, {-96, 10}, {0, 10}, {0, -237}}),
                  polygon({{0, -237}, {0, 46}, {96, 46}, {96, -237}}),
                  polygon({{96, -237}, {96, 10}, {192, 10}, {192, -237}})});
    return layout;
}

PELMORA_DEFINE_SLIDE(1, 05)
