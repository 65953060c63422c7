#pragma once
// What takes a script's screenshots: the desktop's frame in memory, or the browser's canvas.
#include <string>

namespace desktop {

class Camera {
  public:
    virtual ~Camera() = default;
    // Draws the running scene and has it saved as path; false and the reason in fault when it
    // cannot be.
    virtual bool shoot(const std::string& path, std::string* fault) = 0;
};

}  // namespace desktop
