#pragma once
// What the widget, text, list and menu tests share: the support library's recording renderer and
// temporary folder, frames put straight into the cache, and a scene on the harness's stage.
#include <string>

#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "tests/support/recording_renderer.h"
#include "tests/support/temp_folder.h"

namespace ke::widget_tests {

using testing::RecordingRenderer;
using testing::TempFolder;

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

}  // namespace ke::widget_tests
