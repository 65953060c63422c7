#pragma once
// A renderer that draws nothing and writes down what it was asked to draw: each picture with the
// clip depth it came at, each rectangle with its transform and colour, each text, in order.
#include <vector>

#include "engine/core/node.h"
#include "engine/core/renderer.h"

namespace ke::testing {

class RecordingRenderer : public Renderer {
  public:
    struct RectDraw {
        Rect local;
        AffineTransform world;
        Color4B color;
    };

    std::vector<PictureDraw> pictures;
    std::vector<int> pictureClipDepths;  // the clip depth at each picture
    std::vector<RectDraw> rects;
    std::vector<TextDraw> texts;
    int clipDepth = 0;

    void beginFrame(const Size&) override {}
    void endFrame() override {}
    void drawPicture(const PictureDraw& draw) override {
        pictures.push_back(draw);
        pictureClipDepths.push_back(clipDepth);
    }
    void drawRect(const Rect& local, const AffineTransform& world, const Color4B& color) override {
        rects.push_back({local, world, color});
    }
    void drawText(const TextDraw& draw) override { texts.push_back(draw); }
    void pushClip(const Rect&, const AffineTransform&) override { ++clipDepth; }
    void popClip() override { --clipDepth; }

    // Draws node and what it holds, as the director draws the running scene.
    void render(Node* node) { node->visit(*this, AffineTransform::identity(), 255); }
};

}  // namespace ke::testing
