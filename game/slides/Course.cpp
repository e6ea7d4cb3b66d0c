/*
 * Looks up a slide by level and number in one flat table expanded from the course list, and
 * returns either its shared layout or a newly created slide.
 */
#include "slides/Course.h"

#include "slides/CourseSlides.h"

namespace {

struct Entry {
    const SlideLayout& (*layout)();
    CourseSlide* (*create)();
};

// Every slide of the course list, in its order: level 1's, then level 2's.
#define PELMORA_COURSE_ENTRY(L, NN) \
    {&Slide_##L##_##NN::layout, []() -> CourseSlide* { return Slide_##L##_##NN::create(); }},
const Entry kCourse[] = {PELMORA_COURSE_SLIDES(PELMORA_COURSE_ENTRY)};
#undef PELMORA_COURSE_ENTRY

const Entry* entry(int level, int number) {
    if (number < 1 || number > levelSlideCount(level)) return nullptr;
    int index = number - 1;
    // Skips the slides of earlier levels: if level 1 has n slides, slide 3 of level 2 is at index
    // 2 + n.
    for (int before = 1; before < level; ++before) index += levelSlideCount(before);
    return &kCourse[index];
}

}  // namespace

const SlideLayout* courseSlideLayout(int level, int number) {
    const Entry* e = entry(level, number);
    return e ? &e->layout() : nullptr;
}

CourseSlide* createCourseSlide(int level, int number) {
    const Entry* e = entry(level, number);
    return e ? e->create() : nullptr;
}
