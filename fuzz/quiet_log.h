#pragma once
// Fuzz targets feed broken input on purpose: the log lines it earns are not wanted.
#include <string_view>

#include "engine/base/log.h"

namespace fuzzing {

inline void quietLog() {
    static const bool quiet = [] {
        ke::setLogSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
}

}  // namespace fuzzing
