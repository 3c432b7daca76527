// Every advert request of the level session and the small advert components, walked row by row
// under each of its switches on and off and without the advert gateway, read through the simulated
// advert layer's log. (The menu, profile and splash rows live with those screens' tests.)
#include <gtest/gtest.h>

#include "engine/audio_backend.h"
#include "game/services/AD_REC_ADP.h"
#include "game/services/Ad_Show.h"
#include "game/services/INTERSTIALMAIN.h"
#include "game/services/Interstialads.h"
#include "tests/game/advert_rows.h"
#include "tests/game/level_fixture.h"

namespace ks::test {
namespace {

struct Row {
  int number;
  std::function<void(LevelTest&, Game_Manager&)> trigger;  // empty: the level's own start
  std::vector<Request> requests;
  bool rewarded = false;
  float wait = 0.0f;  // game time the request takes to come; the others are made inside the call
};

class AdvertRowTest : public LevelTest {
 protected:
  void call(Game_Manager& gm, const char* op) { ASSERT_TRUE(gm.call_op(op)) << op; }
  void button(Game_Manager& gm, const char* name) {
    ASSERT_TRUE(gm.call_op("GP_Buttons_Fun", OpArg(std::string(name))));
  }
};

TEST_F(AdvertRowTest, EveryLevelSessionRequestFollowsItsSwitchAndTheGateway) {
  const std::vector<Row> rows = {
      {22,
       {},
       {{nullptr, "ads: HideAllBanners"},
        {&adscalling::left_banner, "ads: ShowBanner slot 0 (left)"},
        {&adscalling::right_banner, "ads: ShowBanner slot 1 (right)"},
        {&adscalling::top_banner, "ads: ShowBanner slot 3 (top)"}}},
      {23,
       [](LevelTest&, Game_Manager& gm) { gm.SkitpCut_Scene2(nullptr); },
       {{&adscalling::cutseen_end_interstital, "ads: ShowInterstitialWithLoading"}}},
      {24,
       [](LevelTest&, Game_Manager& gm) { gm.Reward1(); },
       {{&adscalling::cutseen_skip_rewarded, "ads: ShowRewarded"}},
       true},
      {25,
       [](LevelTest&, Game_Manager& gm) { gm.ShowReward_Control(); },
       {{&adscalling::gameplay_rewarded, "ads: ShowRewarded"}},
       true},
      {26,
       [](LevelTest&, Game_Manager& gm) { gm.ShowRewdInter_Nos(); },
       {{&adscalling::gameplay_rewarded, "ads: ShowRewarded"}},
       true},
      {27,
       [](LevelTest&, Game_Manager& gm) { gm.Win_Interstital(); },
       {{&adscalling::complete_panel_interstital, "ads: ShowInterstitialWithLoading"}}},
      {28,
       [](LevelTest&, Game_Manager& gm) { gm.Pause_Interstital(); },
       {{&adscalling::pause_button_interstital, "ads: ShowInterstitialWithLoading"}}},
      {29,
       [](LevelTest&, Game_Manager& gm) { gm.Failed_Interstital(); },
       {{&adscalling::failed_panel_interstital, "ads: ShowInterstitialWithLoading"}}},
      {30,
       [](LevelTest&, Game_Manager& gm) { gm.Next_Interstital(); },
       {{&adscalling::next_Button_interstital, "ads: ShowInterstitialWithLoading"}}},
      {31,
       [](LevelTest&, Game_Manager& gm) { gm.GP_Buttons_Fun("Home"); },
       {{&adscalling::home_Button_interstital, "ads: ShowInterstitialWithLoading"}}},
      {32,
       [](LevelTest&, Game_Manager& gm) { gm.GP_Buttons_Fun("Restart"); },
       {{&adscalling::retry_Button_interstital, "ads: ShowInterstitialWithLoading"}}},
      {33,
       [](LevelTest&, Game_Manager& gm) { gm.GP_Buttons_Fun("Resume"); },
       {{&adscalling::resume_Button_interstital, "ads: ShowInterstitialWithLoading"},
        {nullptr, "ads: HideBanner slot 2 (rectangle)"}}},
      {34,
       [](LevelTest&, Game_Manager& gm) { gm.call_op("Ad_show"); },
       {{&adscalling::rectangular_banner, "ads: ShowBanner slot 2 (rectangle)"}},
       false,
       0.6f},
      {35,
       [](LevelTest& t, Game_Manager&) {
         GameObject& o = t.eng.active_scene()->create("Countdown");
         o.add_component<Timer>().call_op("HideTimeImage");
       },
       {{&adscalling::gameplay_timer_interstital, "ads: ShowInterstitial"}}},
      {36,
       [](LevelTest& t, Game_Manager&) {
         GameObject& o = t.eng.active_scene()->create("RectangleHolder");
         o.add_component<Ad_Show>();
         o.set_active(false);
       },
       {{&adscalling::rectangular_banner, "ads: ShowBanner slot 2 (rectangle)"},
        {nullptr, "ads: HideBanner slot 2 (rectangle)"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "row " << row.number);
    for (const AdVariant& v : ad_variants(row.requests)) {
      SCOPED_TRACE(v.name());
      log_reset();
      log_set_stderr(false);
      AdGateway::destroy();
      adscalling& sw = switches();
      if (v.off) sw.*v.off = "False";
      if (v.gateway) ads();
      choice.level = 2;
      Game_Manager& gm = load();
      const size_t mark = row.trigger ? 0 : log_lines().size();
      frame();
      const size_t from = row.trigger ? log_lines().size() : mark;
      if (row.trigger) row.trigger(*this, gm);
      if (!row.trigger) run(0.1f);
      run(row.wait);  // no longer: a restart's reload would ask for its own banners
      EXPECT_EQ(requests_logged(from), expected_requests(row.requests, v));
      if (row.rewarded) {
        // Switched off, the notice answers at once and no reward is given (with the gateway:
        // the session controller skips every advert step without one).
        EXPECT_EQ(is_shown(gm.Ad_Not_available), v.gateway && v.off != nullptr);
      }
      eng.destroy(sw.object());
      frame();
    }
  }
}

TEST_F(AdvertRowTest, SmallAdvertComponentsKeepTheirTiming) {
  switches();
  ads();
  Game_Manager& gm = start();
  (void)gm;
  Scene& s = *eng.active_scene();

  GameObject& notice = s.create("Notice");
  notice.add_component<Interstialads>();
  GameObject& main = s.create("InterstitialMain");
  GameObject& panel = hidden(s, "ADSPANEL");
  main.add_component<INTERSTIALMAIN>().ADSPANEL = panel;
  GameObject& quiet = s.create("RewardQuiet");
  quiet.add_component<AD_REC_ADP>();
  const size_t from = log_lines().size();

  struct Step {
    float at;  // seconds of game time after they were enabled
    bool notice, main, panel, quiet, paused;
  };
  const Step steps[] = {
      {0.5f, true, true, false, true, false},    {1.2f, true, true, true, true, true},
      {1.7f, true, true, true, true, false},     {2.2f, false, true, true, false, false},
      {3.2f, false, false, false, false, false},
  };
  float t = 0.0f;
  for (const Step& st : steps) {
    SCOPED_TRACE(::testing::Message() << "at " << st.at << " s");
    run(st.at - t);
    t = st.at;
    EXPECT_EQ(notice.active_self(), st.notice);
    EXPECT_EQ(main.active_self(), st.main);
    EXPECT_EQ(panel.active_self(), st.panel);
    EXPECT_EQ(quiet.active_self(), st.quiet);
    EXPECT_EQ(audio::paused(), st.paused);
  }
  EXPECT_TRUE(requests_logged(from).empty()) << "none of them asks for an advert";

  // Game time stands still behind a panel, and the silence waits with it.
  quiet.set_active(true);
  eng.set_time_scale(0.0f);
  run(2.0f);
  EXPECT_TRUE(quiet.active_self());
  EXPECT_FALSE(audio::paused());
}

}  // namespace
}  // namespace ks::test
