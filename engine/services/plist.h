#pragma once
// XML property lists: the configuration file, the catalogues and the sprite sheets are written in
// this format. Elements read: dict, array, string, integer, real, true, false; date and data are
// kept as their text.
//
// A file that is missing, unreadable, malformed or holds another root than asked for reads as an
// empty map or list, and one log line names the file, the line and the fault. A number too large
// for its type still reads (an integer held at its bound, a real as an infinity or zero), with a
// line that says so.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/value.h"

namespace ke {

// The root dictionary of the property list found through the search paths.
ValueMap readPlistMap(const std::string& name);
// The root array of the property list found through the search paths.
ValueVector readPlistVector(const std::string& name);

// The root value of a property list held in memory; nullopt (and one log line naming source)
// when it is malformed. source only names the text in that line.
std::optional<Value> parsePlist(std::string_view xml, const std::string& source);

}  // namespace ke
