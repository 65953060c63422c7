#pragma once
// Screenshots without a display: SDL's software renderer drawing the running scene into a memory
// surface of the frame's size, saved as PNG.
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "platform/desktop/camera.h"
#include "platform/desktop/contact_sheet.h"
#include "platform/desktop/png_writer.h"
#include "platform/sdl/memory_frame.h"
#include "platform/sdl/sdl_renderer.h"

namespace desktop {

// Writes surface (or, with a renderer, what it has drawn) to path as PNG; false and the reason in
// fault when it cannot.
bool savePng(SDL_Surface* surface, const std::string& path, std::string* fault);
bool saveRendererPng(SDL_Renderer* renderer, const std::string& path, std::string* fault);

class ScreenCamera : public Camera {
  public:
    // A memory frame of size pixels; null and the reason in fault when SDL cannot make one.
    static std::unique_ptr<ScreenCamera> create(const ke::Size& size, std::string* fault);
    ScreenCamera(const ScreenCamera&) = delete;
    ScreenCamera& operator=(const ScreenCamera&) = delete;

    // Draws the director's running scene into the frame.
    void draw() { frame_->draw(); }
    // Draws the frame and has it saved to path: opened now, written while the game plays on.
    // False and the reason in fault when path cannot be opened.
    bool shoot(const std::string& path, std::string* fault) override;
    // Every shot from now on is also kept on sheet (which must outlive the camera), labelled with
    // its file's name.
    void keepShotsOn(ContactSheet* sheet) { sheet_ = sheet; }
    // Waits for every shot to be written; a line for each that could not be, emptied.
    std::vector<std::string> finishShots() { return writer_.finish(); }

    // Runs what the renderer has queued: the surface then holds everything drawn so far.
    void flush() { frame_->flush(); }
    SDL_Surface* getSurface() const { return frame_->getSurface(); }
    sdl::SdlRenderer& getRenderer() { return frame_->getRenderer(); }

  private:
    explicit ScreenCamera(std::unique_ptr<sdl::MemoryFrame> frame) : frame_(std::move(frame)) {}
    std::unique_ptr<sdl::MemoryFrame> frame_;
    ContactSheet* sheet_ = nullptr;
    ShotWriter writer_;  // last: it finishes its writing before the rest goes
};

}  // namespace desktop
