#include "float_chars.h"  // beside it: the engine that includes it knows no platform

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#if defined(__EMSCRIPTEN__) && defined(_LIBCPP_VERSION)
namespace std {
namespace {

// The part of [first, last) that from_chars reads in general form: an optional '-', then digits with
// an optional point and exponent, or "inf", "infinity", "nan"; nothing else (no space, no '+',
// no "0x": "0x1" is the number 0 followed by other text).
size_t realSpan(const char* first, const char* last) {
    const char* at = first;
    if (at < last && *at == '-') {
        ++at;
    }
    const auto word = [&](const char* w) {
        const size_t n = strlen(w);
        if (static_cast<size_t>(last - at) >= n && strncasecmp(at, w, n) == 0) {
            at += n;
            return true;
        }
        return false;
    };
    if (word("infinity") || word("inf") || word("nan")) {
        return static_cast<size_t>(at - first);
    }
    const char* digits = at;
    while (at < last && *at >= '0' && *at <= '9') {
        ++at;
    }
    if (at < last && *at == '.') {
        ++at;
        while (at < last && *at >= '0' && *at <= '9') {
            ++at;
        }
    }
    if (at - digits == 0 || (at - digits == 1 && *digits == '.')) {
        return 0;
    }
    if (at < last && (*at == 'e' || *at == 'E')) {
        const char* exponent = at + 1;
        if (exponent < last && (*exponent == '-' || *exponent == '+')) {
            ++exponent;
        }
        if (exponent < last && *exponent >= '0' && *exponent <= '9') {
            at = exponent;
            while (at < last && *at >= '0' && *at <= '9') {
                ++at;
            }
        }
    }
    return static_cast<size_t>(at - first);
}

template <class T>
from_chars_result readReal(const char* first, const char* last, T& value) {
    const size_t span = realSpan(first, last);
    if (span == 0) {
        return {first, errc::invalid_argument};
    }
    const string text(first, span);
    errno = 0;
    char* end = nullptr;
    const T read = sizeof(T) == sizeof(float) ? static_cast<T>(strtof(text.c_str(), &end))
                                              : static_cast<T>(strtod(text.c_str(), &end));
    const char* stop = first + (end - text.c_str());
    // An overflow or an underflow to zero is out of range, and the value is left alone.
    if (errno == ERANGE && (std::isinf(read) || read == 0)) {
        return {stop, errc::result_out_of_range};
    }
    value = read;
    return {stop, errc()};
}

// The shortest digits that read back as value: the plain or the exponent form, whichever is
// shorter, the plain one on a tie.
template <class T>
to_chars_result writeReal(char* first, char* last, T value) {
    char text[64];
    if (std::isnan(value)) {
        snprintf(text, sizeof text, "%snan", std::signbit(value) ? "-" : "");
    } else if (std::isinf(value)) {
        snprintf(text, sizeof text, "%sinf", value < 0 ? "-" : "");
    } else {
        char exponentForm[40];
        int precision = 0;
        for (; precision < 17; ++precision) {
            snprintf(exponentForm, sizeof exponentForm, "%.*e", precision, static_cast<double>(value));
            const T back = sizeof(T) == sizeof(float) ? static_cast<T>(strtof(exponentForm, nullptr))
                                                      : static_cast<T>(strtod(exponentForm, nullptr));
            if (back == value) {
                break;
            }
        }
        snprintf(exponentForm, sizeof exponentForm, "%.*e", precision, static_cast<double>(value));
        // "1.25e+03" -> digits "125" and exponent 3; the standard's exponent has at least two digits.
        const char* e = strchr(exponentForm, 'e');
        const int exponent = atoi(e + 1);
        string digits;
        for (const char* c = exponentForm; c < e; ++c) {
            if (*c >= '0' && *c <= '9') {
                digits += *c;
            }
        }
        const bool negative = exponentForm[0] == '-';
        string scientific = (negative ? "-" : "") + digits.substr(0, 1);
        if (digits.size() > 1) {
            scientific += "." + digits.substr(1);
        }
        char tail[16];
        snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
        scientific += tail;
        string plain = negative ? "-" : "";
        const int count = static_cast<int>(digits.size());
        if (exponent < 0) {
            plain += "0." + string(static_cast<size_t>(-exponent - 1), '0') + digits;
        } else if (exponent + 1 >= count) {
            plain += digits + string(static_cast<size_t>(exponent + 1 - count), '0');
        } else {
            plain += digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                     digits.substr(static_cast<size_t>(exponent + 1));
        }
        const string& chosen = plain.size() <= scientific.size() ? plain : scientific;
        snprintf(text, sizeof text, "%s", chosen.c_str());
    }
    const size_t size = strlen(text);
    if (static_cast<size_t>(last - first) < size) {
        return {last, errc::value_too_large};
    }
    memcpy(first, text, size);
    return {first + size, errc()};
}

}  // namespace

from_chars_result from_chars(const char* first, const char* last, double& value, chars_format) {
    return readReal(first, last, value);
}

from_chars_result from_chars(const char* first, const char* last, float& value, chars_format) {
    return readReal(first, last, value);
}

to_chars_result to_chars(char* first, char* last, double value) {
    return writeReal(first, last, value);
}

to_chars_result to_chars(char* first, char* last, float value) {
    return writeReal(first, last, value);
}

}  // namespace std
#endif
