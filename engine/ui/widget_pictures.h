#pragma once
// Shared by the widgets (not part of the public interface): finding a picture by name and drawing
// a frame, or a slice of it, over a widget's box.
#include <string>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/core/sprite.h"
#include "engine/ui/widgets.h"

namespace ke {

class Renderer;

namespace widget_pictures {

// The frame a picture name stands for: a cached frame, or a whole picture file. Null with one log
// line naming who asked, the picture and the fault.
RefPtr<SpriteFrame> find(const std::string& picture, PictureSource source, const char* who);

// Draws frame stretched over content (the untrimmed frame fills it), keeping only the part of
// the box between the fractions fromX and toX of its width (a loading bar's fill).
void draw(Renderer& renderer, const SpriteFrame& frame, const Size& content, const AffineTransform& world,
          const Color3B& color, uint8_t opacity, float fromX = 0, float toX = 1);

}  // namespace widget_pictures
}  // namespace ke
