#pragma once
// What the game asks of the web page around it (index.html and host.js): the page's size, the
// host activity's stand-in, the stored settings' trip to IndexedDB and the script's screenshots.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/geometry.h"

namespace web {

// The page's visible size in CSS pixels: the canvas fills it.
ke::Size pageSize();

// Has host.js carry out one request of the game's host activity; the line it wrote about it in the
// transcript's form ("host analytics MAIN SETTING \"\" 0"), or nothing when host.js has no such
// request. texts and numbers are the arguments in order, kinds[i] telling which list the next one
// comes from ('s' text, 'i' number).
bool askHost(const std::string& method, const std::string& kinds, const std::vector<std::string>& texts,
             const std::vector<int32_t>& numbers, std::string* line);

// Copies the stored-settings folder to IndexedDB now (the page makes sure only one copy runs at a
// time and that the last change always goes out).
void persistSettings();

// A script's screenshot: width x height pixels, 4 bytes each (red, green, blue, unused), kept by the
// page under path as a PNG.
void keepShot(const std::string& path, const uint8_t* pixels, int width, int height);

// The run of a script has ended: status 0 when every expectation held, else message says why.
void finishScript(int status, const std::string& message);

}  // namespace web
