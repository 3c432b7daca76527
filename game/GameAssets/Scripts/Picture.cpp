#include "game/GameAssets/Scripts/Picture.h"

#include "engine/ui.h"

namespace ks {

void apply_picture(GameObject* target, const Picture& p) {
  if (!target) return;
  if (Image* img = target->get_component<Image>()) img->color = p.color;
  if (GameObject* cap = target->find_child("Caption"))
    if (Text* t = cap->get_component<Text>()) t->text = p.caption.empty() ? p.name : p.caption;
}

std::string picture_caption(const GameObject* target) {
  if (!target) return {};
  if (GameObject* cap = target->find_child("Caption"))
    if (Text* t = cap->get_component<Text>()) return t->text;
  return {};
}

}  // namespace ks
