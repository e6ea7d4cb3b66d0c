#pragma once
// Filling "%i" placeholders of the game's format texts with integers.

#include <initializer_list>
#include <string>

/// Replaces each "%i" of `format`, in order, by the decimal form of the next
/// value. The format is only ever read as text: nothing in it is interpreted
/// but "%i". Placeholders without a value stay as they are; extra values are
/// ignored.
std::string formatText(const char* format, std::initializer_list<int> values);
