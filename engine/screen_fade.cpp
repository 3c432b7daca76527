#include "engine/screen_fade.h"

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace ks {

void ScreenFade::on_enabled() {
  Image* image = object().get_component<Image>();
  if (!image) return;
  // Each showing starts from the colour the scene gave the picture.
  static constexpr float kCovered = 1.0f;
  image->color.a = kCovered;
  start_sequence(fade(image, kCovered));
}

Sequence ScreenFade::fade(Image* image, float from_alpha) {
  float t = 0.0f;
  while (t < duration) {
    co_await next_frame();
    t += engine().time().delta;
    image->color.a = from_alpha * (1.0f - clamp01(t / duration));
  }
  object().set_active(false);
}

}  // namespace ks
