// Rewarded callbacks handed over by a component: the advert answers seconds later, and by then the
// scene that asked may have been replaced. The callbacks must then be dropped, not run on a
// component that is gone (ASan reports that read as a use after free).
#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"
#include "engine/log.h"
#include "platform/ad_gateway.h"

namespace ks {
namespace {

struct Asker : Component {
  std::shared_ptr<int> rewards = std::make_shared<int>(0);
  std::shared_ptr<int> fails = std::make_shared<int>(0);
  int own_rewards = 0;  // written through `this`, as components do
};

TEST(AdOwner, CallbacksOfAComponentThatIsGoneAreDropped) {
  log_set_stderr(false);
  struct Case {
    const char* name;
    bool replace_scene;
    bool close_early;  // the player closes the advert: onFailed is the one due
    int rewards, fails;
  };
  const Case cases[] = {
      {"watched, asker still there", false, false, 1, 0},
      {"closed early, asker still there", false, true, 0, 1},
      {"watched after the scene was replaced", true, false, 0, 0},
      {"closed after the scene was replaced", true, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    const int menu = e.register_scene("Menu", [](Scene&) {});
    const int level = e.register_scene("Level", [](Scene& s) { s.create("Asker").add_component<Asker>(); });
    e.load_scene_now(level);
    AdConfig config;
    AdGateway& ads = AdGateway::create(config);
    auto* asker = static_cast<Asker*>(e.find_path("//Asker")->components()[0].get());
    auto rewards = asker->rewards;
    auto fails = asker->fails;
    ads.ShowRewarded(
        *asker, [asker] { ++*asker->rewards, ++asker->own_rewards; }, [asker] { ++*asker->fails; });
    if (c.replace_scene) e.load_scene_now(menu);
    for (int i = 0; i < 30; ++i) e.frame(1.0f / 60.0f);
    if (c.close_early) ads.close();
    for (int i = 0; i < 300; ++i) e.frame(1.0f / 60.0f);
    EXPECT_EQ(*rewards, c.rewards);
    EXPECT_EQ(*fails, c.fails);
    AdGateway::destroy();
  }
  log_set_stderr(true);
}

}  // namespace
}  // namespace ks
