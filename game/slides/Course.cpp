#include "slides/Course.h"

#include "slides/CourseSlides.h"

namespace {

struct Entry {
    const SlideLayout& (*layout)();
    CourseSlide* (*create)();
};

const Entry kLevel1[] = {
    {&Slide_1_01::layout, []() -> CourseSlide* { return Slide_1_01::create(); }},
    {&Slide_1_02::layout, []() -> CourseSlide* { return Slide_1_02::create(); }},
    {&Slide_1_03::layout, []() -> CourseSlide* { return Slide_1_03::create(); }},
    {&Slide_1_04::layout, []() -> CourseSlide* { return Slide_1_04::create(); }},
    {&Slide_1_05::layout, []() -> CourseSlide* { return Slide_1_05::create(); }},
    {&Slide_1_06::layout, []() -> CourseSlide* { return Slide_1_06::create(); }},
    {&Slide_1_07::layout, []() -> CourseSlide* { return Slide_1_07::create(); }},
    {&Slide_1_08::layout, []() -> CourseSlide* { return Slide_1_08::create(); }},
    {&Slide_1_09::layout, []() -> CourseSlide* { return Slide_1_09::create(); }},
    {&Slide_1_10::layout, []() -> CourseSlide* { return Slide_1_10::create(); }},
    {&Slide_1_11::layout, []() -> CourseSlide* { return Slide_1_11::create(); }},
    {&Slide_1_12::layout, []() -> CourseSlide* { return Slide_1_12::create(); }},
    {&Slide_1_13::layout, []() -> CourseSlide* { return Slide_1_13::create(); }},
    {&Slide_1_14::layout, []() -> CourseSlide* { return Slide_1_14::create(); }},
    {&Slide_1_15::layout, []() -> CourseSlide* { return Slide_1_15::create(); }},
    {&Slide_1_16::layout, []() -> CourseSlide* { return Slide_1_16::create(); }},
    {&Slide_1_17::layout, []() -> CourseSlide* { return Slide_1_17::create(); }},
    {&Slide_1_18::layout, []() -> CourseSlide* { return Slide_1_18::create(); }},
    {&Slide_1_19::layout, []() -> CourseSlide* { return Slide_1_19::create(); }},
    {&Slide_1_20::layout, []() -> CourseSlide* { return Slide_1_20::create(); }},
    {&Slide_1_21::layout, []() -> CourseSlide* { return Slide_1_21::create(); }},
    {&Slide_1_22::layout, []() -> CourseSlide* { return Slide_1_22::create(); }},
    {&Slide_1_23::layout, []() -> CourseSlide* { return Slide_1_23::create(); }},
    {&Slide_1_24::layout, []() -> CourseSlide* { return Slide_1_24::create(); }},
    {&Slide_1_25::layout, []() -> CourseSlide* { return Slide_1_25::create(); }},
    {&Slide_1_26::layout, []() -> CourseSlide* { return Slide_1_26::create(); }},
    {&Slide_1_27::layout, []() -> CourseSlide* { return Slide_1_27::create(); }},
    {&Slide_1_28::layout, []() -> CourseSlide* { return Slide_1_28::create(); }},
    {&Slide_1_29::layout, []() -> CourseSlide* { return Slide_1_29::create(); }},
    {&Slide_1_30::layout, []() -> CourseSlide* { return Slide_1_30::create(); }},
    {&Slide_1_31::layout, []() -> CourseSlide* { return Slide_1_31::create(); }},
    {&Slide_1_32::layout, []() -> CourseSlide* { return Slide_1_32::create(); }},
};

const Entry kLevel2[] = {
    {&Slide_2_01::layout, []() -> CourseSlide* { return Slide_2_01::create(); }},
    {&Slide_2_02::layout, []() -> CourseSlide* { return Slide_2_02::create(); }},
    {&Slide_2_03::layout, []() -> CourseSlide* { return Slide_2_03::create(); }},
    {&Slide_2_04::layout, []() -> CourseSlide* { return Slide_2_04::create(); }},
    {&Slide_2_05::layout, []() -> CourseSlide* { return Slide_2_05::create(); }},
    {&Slide_2_06::layout, []() -> CourseSlide* { return Slide_2_06::create(); }},
    {&Slide_2_07::layout, []() -> CourseSlide* { return Slide_2_07::create(); }},
    {&Slide_2_08::layout, []() -> CourseSlide* { return Slide_2_08::create(); }},
    {&Slide_2_09::layout, []() -> CourseSlide* { return Slide_2_09::create(); }},
    {&Slide_2_10::layout, []() -> CourseSlide* { return Slide_2_10::create(); }},
    {&Slide_2_11::layout, []() -> CourseSlide* { return Slide_2_11::create(); }},
    {&Slide_2_12::layout, []() -> CourseSlide* { return Slide_2_12::create(); }},
    {&Slide_2_13::layout, []() -> CourseSlide* { return Slide_2_13::create(); }},
    {&Slide_2_14::layout, []() -> CourseSlide* { return Slide_2_14::create(); }},
    {&Slide_2_15::layout, []() -> CourseSlide* { return Slide_2_15::create(); }},
    {&Slide_2_16::layout, []() -> CourseSlide* { return Slide_2_16::create(); }},
    {&Slide_2_17::layout, []() -> CourseSlide* { return Slide_2_17::create(); }},
    {&Slide_2_18::layout, []() -> CourseSlide* { return Slide_2_18::create(); }},
    {&Slide_2_19::layout, []() -> CourseSlide* { return Slide_2_19::create(); }},
    {&Slide_2_20::layout, []() -> CourseSlide* { return Slide_2_20::create(); }},
    {&Slide_2_21::layout, []() -> CourseSlide* { return Slide_2_21::create(); }},
    {&Slide_2_22::layout, []() -> CourseSlide* { return Slide_2_22::create(); }},
    {&Slide_2_23::layout, []() -> CourseSlide* { return Slide_2_23::create(); }},
    {&Slide_2_24::layout, []() -> CourseSlide* { return Slide_2_24::create(); }},
    {&Slide_2_25::layout, []() -> CourseSlide* { return Slide_2_25::create(); }},
    {&Slide_2_26::layout, []() -> CourseSlide* { return Slide_2_26::create(); }},
    {&Slide_2_27::layout, []() -> CourseSlide* { return Slide_2_27::create(); }},
    {&Slide_2_28::layout, []() -> CourseSlide* { return Slide_2_28::create(); }},
    {&Slide_2_29::layout, []() -> CourseSlide* { return Slide_2_29::create(); }},
    {&Slide_2_30::layout, []() -> CourseSlide* { return Slide_2_30::create(); }},
    {&Slide_2_31::layout, []() -> CourseSlide* { return Slide_2_31::create(); }},
    {&Slide_2_32::layout, []() -> CourseSlide* { return Slide_2_32::create(); }},
    {&Slide_2_33::layout, []() -> CourseSlide* { return Slide_2_33::create(); }},
    {&Slide_2_34::layout, []() -> CourseSlide* { return Slide_2_34::create(); }},
    {&Slide_2_35::layout, []() -> CourseSlide* { return Slide_2_35::create(); }},
    {&Slide_2_36::layout, []() -> CourseSlide* { return Slide_2_36::create(); }},
    {&Slide_2_37::layout, []() -> CourseSlide* { return Slide_2_37::create(); }},
    {&Slide_2_38::layout, []() -> CourseSlide* { return Slide_2_38::create(); }},
    {&Slide_2_39::layout, []() -> CourseSlide* { return Slide_2_39::create(); }},
    {&Slide_2_40::layout, []() -> CourseSlide* { return Slide_2_40::create(); }},
    {&Slide_2_41::layout, []() -> CourseSlide* { return Slide_2_41::create(); }},
    {&Slide_2_42::layout, []() -> CourseSlide* { return Slide_2_42::create(); }},
    {&Slide_2_43::layout, []() -> CourseSlide* { return Slide_2_43::create(); }},
    {&Slide_2_44::layout, []() -> CourseSlide* { return Slide_2_44::create(); }},
};

const Entry* entry(int level, int number) {
    if (level == 1 && number >= 1 && number <= 32) return &kLevel1[number - 1];
    if (level == 2 && number >= 1 && number <= 44) return &kLevel2[number - 1];
    return nullptr;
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
