#include "game/saved_state/level_blocks.h"

#include "game/saved_state/saved_keys.h"

namespace level_blocks {

const Block* block_of(int level) {
  for (const Block& b : kBlocks)
    if (level >= b.first && level <= b.last) return &b;
  return nullptr;
}

std::string_view blocks_text() { return "0-9, 10-19, 20-24, 29-34"; }

std::optional<int> next_level(int level) {
  const Block* b = block_of(level);
  if (!b || level == b->last) return std::nullopt;
  return level + 1;
}

ModeFlag mode_flag(int level) {
  if (level >= 0 && level <= 9) return ModeFlag::DrivingOld;
  if (level >= 20 && level <= 28) return ModeFlag::ClassicalParking;
  if (level >= 29) return ModeFlag::DrivingNew;
  return ModeFlag::Unchanged;
}

std::string_view counter_key(int level) {
  static constexpr std::array<std::string_view, 3> kCounters = {saved_keys::Mode1, saved_keys::Mode2,
                                                                saved_keys::Mode3};
  if (level < 0 || level >= 10 * int(kCounters.size())) return {};
  return kCounters[size_t(level / 10)];
}

}  // namespace level_blocks
