#pragma once
// Every slide of the two courses, declared from the course list
// (core/Levels.h); each is defined in its own unit.

#include "core/Levels.h"
#include "slides/CourseSlide.h"

PELMORA_COURSE_SLIDES(PELMORA_DECLARE_SLIDE)
