#include "game/front_end/splash_card.h"

#include "engine/engine.h"

namespace ks {

void SplashCard::on_start() { start_sequence(show_then_leave()); }

Sequence SplashCard::show_then_leave() {
  co_await wait(wait_seconds);
  engine().load_scene(next_scene);
}

}  // namespace ks
