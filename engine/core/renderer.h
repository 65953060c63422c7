#pragma once
// What the scene graph hands a drawing backend. The engine walks visible nodes in drawing order
// and calls one of these per node; a backend (the SDL one on the desktop, a recording one in
// tests) turns them into pixels. Transforms map a node's local space to design points (y up).
#include <string>

#include "engine/base/geometry.h"

namespace ke {

struct PictureDraw {
    std::string picture;   // file name as the game gave it; resolved through the search paths
    Rect sourceRect;       // pixels in the picture; width 0 means the whole picture
    bool rotated = false;  // source stored turned 90 degrees clockwise in the sheet
    Rect destRect;         // local rectangle to fill (in the node's content space)
    bool flippedX = false;
    AffineTransform world;  // local -> design points
    Color3B color;
    uint8_t opacity = 255;
};

struct TextDraw {
    std::string text;  // UTF-8, may hold '\n'
    std::string font;  // TrueType file, or a bitmap-font file when bitmapFont is true
    float fontSize = 0;
    bool bitmapFont = false;
    Size box;        // the label's content size
    int hAlign = 0;  // -1 left, 0 centre, 1 right
    AffineTransform world;
    Color3B color;
    uint8_t opacity = 255;
};

class Renderer {
  public:
    virtual ~Renderer() = default;
    virtual void beginFrame(const Size& designSize) = 0;
    virtual void endFrame() = 0;
    virtual void drawPicture(const PictureDraw& draw) = 0;
    // A solid rectangle in local space.
    virtual void drawRect(const Rect& local, const AffineTransform& world, const Color4B& color) = 0;
    virtual void drawText(const TextDraw& draw) = 0;
    // Clips everything drawn until the matching popClip to a local rectangle (list views).
    virtual void pushClip(const Rect& local, const AffineTransform& world) = 0;
    virtual void popClip() = 0;
};

}  // namespace ke
