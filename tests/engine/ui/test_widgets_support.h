#pragma once
// What the widget, text, list and menu tests share: a renderer that records what it is asked to
// draw, frames put straight into the cache, and a scene on the harness's stage.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"

namespace ke::widget_tests {

class RecordingRenderer : public Renderer {
  public:
    std::vector<PictureDraw> pictures;
    std::vector<TextDraw> texts;
    std::vector<Rect> rects;
    int clipDepth = 0;
    std::vector<int> pictureClipDepths;  // the clip depth at each picture

    void beginFrame(const Size&) override {}
    void endFrame() override {}
    void drawPicture(const PictureDraw& draw) override {
        pictures.push_back(draw);
        pictureClipDepths.push_back(clipDepth);
    }
    void drawRect(const Rect& local, const AffineTransform&, const Color4B&) override {
        rects.push_back(local);
    }
    void drawText(const TextDraw& draw) override { texts.push_back(draw); }
    void pushClip(const Rect&, const AffineTransform&) override { ++clipDepth; }
    void popClip() override { --clipDepth; }

    void render(Node* node) { node->visit(*this, AffineTransform::identity(), 255); }
};

// A frame of a sheet nobody reads: the widgets only need its rectangle and sizes.
inline SpriteFrame* addFrame(const std::string& name, const Rect& rect, bool rotated = false,
                             const Vec2& offset = {}, const Size& original = {}) {
    SpriteFrame* frame = SpriteFrame::create("sheet.png", rect, rotated, offset, original);
    SpriteFrameCache::get().addSpriteFrame(frame, name);
    return frame;
}

// A running scene to put widgets on.
inline Scene* stage(testing::Harness& harness) {
    Scene* scene = Scene::create();
    harness.run(scene);
    harness.frames(1);
    return scene;
}

// A folder of its own under the test temp dir, removed with the object.
class TempFolder {
  public:
    explicit TempFolder(const std::string& name)
        : path_(std::filesystem::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string write(const std::string& file, const std::string& text) const {
        const std::filesystem::path p = path_ / file;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    std::string path() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace ke::widget_tests
