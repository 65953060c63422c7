#pragma once
// The browser toolchain's C++ library converts only whole numbers with std::to_chars and
// std::from_chars; the engine reads and writes real numbers (scene files, settings, scripts) with
// them too. These are the real-number forms, with the standard's behaviour: reading takes no
// leading space, '+' or hexadecimal prefix and says when a number is out of range, writing gives
// the shortest text that reads back to the same number. Included ahead of every file of the
// browser build.
#include <charconv>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION)
namespace std {

from_chars_result from_chars(const char* first, const char* last, double& value,
                             chars_format format = chars_format::general);
from_chars_result from_chars(const char* first, const char* last, float& value,
                             chars_format format = chars_format::general);
to_chars_result to_chars(char* first, char* last, double value);
to_chars_result to_chars(char* first, char* last, float value);

}  // namespace std
#endif
