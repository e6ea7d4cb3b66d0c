#pragma once
// The two courses: the layouts of their slides, and the slides themselves.

#include "slides/SlideLayout.h"

class CourseSlide;

/// The layout of slide `number` (1-based) of `level`; null out of range.
const SlideLayout* courseSlideLayout(int level, int number);
/// A new slide `number` of `level` (autoreleased); null out of range or when a
/// picture it needs is not loaded.
CourseSlide* createCourseSlide(int level, int number);
