#pragma once
// A frame in memory that SDL's software renderer draws into: what screenshots and the page's
// script shots are taken from, without a display.
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/base/geometry.h"
#include "platform/sdl/sdl_renderer.h"

namespace sdl {

class MemoryFrame {
  public:
    // A frame of size pixels with no alpha channel (a shot is what a player would see, never
    // see-through); null and the reason in fault when SDL cannot make one.
    static std::unique_ptr<MemoryFrame> create(const ke::Size& size, std::string* fault);
    ~MemoryFrame();
    MemoryFrame(const MemoryFrame&) = delete;
    MemoryFrame& operator=(const MemoryFrame&) = delete;

    // Draws the director's running scene and runs what the renderer queued: the surface then holds
    // the whole frame.
    void draw();
    // Runs what the renderer has queued.
    void flush() { SDL_RenderFlush(renderer_); }
    SDL_Surface* getSurface() const { return surface_; }
    SdlRenderer& getRenderer() { return *drawing_; }

  private:
    MemoryFrame() = default;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlRenderer> drawing_;
};

}  // namespace sdl
