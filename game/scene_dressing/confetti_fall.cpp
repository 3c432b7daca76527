#include "game/scene_dressing/confetti_fall.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace ks {

float ConfettiFall::next_unit() {
  // Its own small generator: confetti must not shift the numbers the game's random events draw.
  m_seed ^= m_seed << 13;
  m_seed ^= m_seed >> 17;
  m_seed ^= m_seed << 5;
  return float(m_seed & 0xFFFF) / 65535.0f;
}

void ConfettiFall::on_enabled() {
  const size_t n = object().child_count();
  m_pieces.resize(n);
  m_time = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    Piece& p = m_pieces[i];
    p.rect = object().child(i)->get_component<RectTransform>();
    p.x = next_unit() * area.x;
    p.y = area.y + next_unit() * area.y;  // above the top, so they rain in over the first seconds
    p.phase = next_unit() * 6.2831853f;
    p.speed = fall_speed * (0.7f + 0.6f * next_unit());
  }
}

void ConfettiFall::on_update() {
  const float dt = engine().time().delta;
  m_time += dt;
  for (Piece& p : m_pieces) {
    p.y -= p.speed * dt;
    if (p.y < -20.0f) p.y += area.y + 40.0f;
    if (p.rect) p.rect->anchored_position = Vec2(p.x + std::sin(m_time * 2.0f + p.phase) * sway, p.y);
  }
}

}  // namespace ks
