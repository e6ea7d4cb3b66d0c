/*
 * Copies a format text character by character, putting the next integer in place of each "%i"
 * while values last; null gives an empty text.
 */
#include "core/TextFormat.h"

#include <cstring>

std::string formatText(const char* format, std::initializer_list<int> values) {
    std::string out;
    if (!format) return out;
    const int* next = values.begin();
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 'i' && next != values.end()) {
            out += std::to_string(*next++);
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}
