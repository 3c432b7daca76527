// The level countdown: its display, the time-out reported once, and the periodic advert offer that
// counts only game time and skips (but restarts) behind a panel.
#include <gtest/gtest.h>

#include "tests/game/level_fixture.h"

namespace ks::test {
namespace {

// Drives a Timer inside a started level, or in a bare scene, by advancing engine time and reading
// back its fields, the notice image, the audio pause and the advert log. The timer() helper
// configures the component on an inactive object before switching it on, and fills gm when it also
// starts a level, so the checks that read gm need a timer with a level. Tests that expect an
// advert call switches() and ads() before time runs. Deadlines are bracketed, with one look
// shortly before and one shortly after.
class TimerTest : public LevelTest {
 protected:
  Timer& timer(float seconds, bool with_level = true) {
    if (with_level) {
      choice.level = 25;
      gm = &start();
    }
    Scene* s = eng.active_scene();
    GameObject& o = s ? s->create("Countdown") : eng.create_object("Countdown");
    // The object stays inactive while the time and the text are assigned, so enabling first
    // happens at set_active(true), with both already in place.
    o.set_active(false);
    auto& t = o.add_component<Timer>();
    t.totalTimeSec = seconds;
    t.TimeText = o.add_component<Text>();
    o.set_active(true);
    return t;
  }
  // The rotating camera component being enabled stands for a failed level. This needs gm, which
  // timer() leaves null when it starts no level.
  bool failed() const { return gm->Rcc_camera->get_component<RotationAround_Gameobject>()->enabled(); }
  // Adds the bare log line and the form followed by an arrow. The longer
  // ShowInterstitialWithLoading entry matches neither, so an advert shown for a failure does not
  // count as an offer.
  static int interstitials() { return count_exact("ads: ShowInterstitial") + count_logged("ads: ShowInterstitial ->"); }

  Game_Manager* gm = nullptr;
};

TEST_F(TimerTest, ShowsMinutesAndSeconds) {
  struct Case {
    float left;
    const char* shown;
  };
  // The minutes are the time left rounded down and the remainder is cut off, so 119.75 s is 1:59
  // (neither "2:00" nor "1:60").
  const Case cases[] = {{125.0f, "2:05"}, {5.0f, "0:05"},   {60.0f, "1:00"},   {119.75f, "1:59"},
                        {65.75f, "1:05"}, {59.25f, "0:59"}, {600.0f, "10:00"}, {0.5f, "0:00"}};
  // Quarter-second frames: the time left after the frame is exactly the case's.
  constexpr float kFrame = 0.25f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    Timer& t = timer(c.left + kFrame);
    frame(kFrame);
    EXPECT_EQ(t.totalTimeSec, c.left);
    EXPECT_EQ(t.TimeText->text, c.shown);
  }
  // Every counted frame writes the display, whatever wrote it meanwhile.
  Timer& t = timer(30.5f);
  frame(kFrame);
  t.TimeText->text = "elsewhere";
  frame(kFrame);
  EXPECT_EQ(t.TimeText->text, "0:30");
}

TEST_F(TimerTest, EnablingPublishesTheTimerAndAllowsCounting) {
  Timer& t = timer(30.0f);
  EXPECT_EQ(Timer::Instance, &t);
  EXPECT_TRUE(Timer::TimeTicking);
  Timer::TimeTicking = false;
  // Clearing the static flag halts the count although the component is still enabled. Disabling
  // and enabling it again sets the flag back.
  run(1.0f);
  EXPECT_FLOAT_EQ(t.totalTimeSec, 30.0f);
  t.set_enabled(false);
  t.set_enabled(true);
  EXPECT_TRUE(Timer::TimeTicking);
  run(1.0f);
  EXPECT_NEAR(t.totalTimeSec, 29.0f, 1e-3f);
}

TEST_F(TimerTest, TimeOutFailsTheLevelOnce) {
  switches();
  ads();
  Timer& t = timer(0.0f);
  frame();
  EXPECT_TRUE(t.TimeOver);
  EXPECT_EQ(t.TimeText->text, "Time Over");
  EXPECT_TRUE(failed());
  // Running on well past the time-out gives a repeated failure the chance to log a second advert.
  run(6.2f);
  // One failure: one failed panel and one interstitial for it, though the timer keeps running.
  EXPECT_EQ(count_logged("ads: ShowInterstitialWithLoading"), 1);
  EXPECT_EQ(t.TimeText->text, "Time Over");
}

TEST_F(TimerTest, TimeOutWithoutALevelOnlyShowsTheText) {
  eng.register_scene("Bare", [](Scene& s) { s.create("Root"); });
  eng.load_scene_now(eng.scene_index("Bare"));
  Timer& t = timer(0.5f, false);
  run(0.6f);
  EXPECT_TRUE(t.TimeOver);
  EXPECT_EQ(t.TimeText->text, "Time Over");
}

TEST_F(TimerTest, OfferEverySixtySecondsWithNoticeAudioPauseAndAdvert) {
  switches();
  ads();
  Timer& t = timer(500.0f);
  run(59.9f);
  EXPECT_FALSE(is_shown(gm->Time_Image));
  EXPECT_FALSE(audio::paused());
  // The offer falls due at 60 s, between 59.9 and 60.1. The audio resumes by 60.6 s, while the
  // notice is hidden and the advert requested by 63.2 s.
  run(0.2f);
  EXPECT_TRUE(is_shown(gm->Time_Image));
  EXPECT_TRUE(audio::paused());
  run(0.5f);
  EXPECT_FALSE(audio::paused());
  EXPECT_EQ(interstitials(), 0);
  run(2.6f);
  EXPECT_FALSE(is_shown(gm->Time_Image));
  EXPECT_EQ(interstitials(), 1);
  run(57.0f);  // 120.2 s
  EXPECT_TRUE(is_shown(gm->Time_Image));
  EXPECT_EQ(t.adElapsedTime < 1.0f, true);
}

TEST_F(TimerTest, SwitchOffOrNoNoticeStillPausesTheAudio) {
  struct Case {
    const char* value;  // nullptr: no switch holder at all
    bool notice;
    bool gateway;
  };
  // Only the last row shows the notice, and it has no gateway, so no row ends in an advert.
  const Case cases[] = {{"False", true, true}, {"True", false, true}, {nullptr, true, true}, {"True", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.value ? c.value : "no holder") << " notice " << c.notice << " gateway "
                                    << c.gateway);
    log_reset();
    log_set_stderr(false);
    // A gateway from an earlier row must not survive into the row that expects none.
    AdGateway::destroy();
    adscalling* sw = nullptr;
    if (c.value) {
      sw = &switches();
      sw->gameplay_timer_interstital = c.value;
    }
    if (c.gateway) ads();
    Timer& t = timer(500.0f);
    // Cleared after timer(), because that call starts the level and assigns gm.
    if (!c.notice) gm->Time_Image = ObjRef{};
    run(60.1f);
    const bool switched_on = c.value && std::string_view(c.value) == "True";
    EXPECT_EQ(is_shown(gm->Time_Image), c.notice && switched_on);
    EXPECT_TRUE(audio::paused());
    EXPECT_EQ(t.is_invoking("HideTimeImage"), c.notice);
    run(3.1f);
    EXPECT_FALSE(is_shown(gm->Time_Image));
    EXPECT_FALSE(audio::paused());
    EXPECT_EQ(interstitials(), 0);
    // The holder is removed so that the nullptr row really runs without one.
    if (sw) eng.destroy(sw->object());
    frame();
  }
}

TEST_F(TimerTest, OfferOperationsAnswerToTheirNames) {
  switches();
  ads();
  Timer& t = timer(500.0f);
  ASSERT_TRUE(t.call_op("ShowInterstitialAd"));
  EXPECT_TRUE(is_shown(gm->Time_Image));
  EXPECT_TRUE(audio::paused());
  ASSERT_TRUE(t.call_op("UnpauseAudio"));
  EXPECT_FALSE(audio::paused());
  // Hiding the notice is also the step that requests the advert, hence the count of one below.
  ASSERT_TRUE(t.call_op("HideTimeImage"));
  EXPECT_FALSE(is_shown(gm->Time_Image));
  EXPECT_EQ(interstitials(), 1);
}

TEST_F(TimerTest, OfferSkippedBehindAPanelStillRestartsTheCount) {
  switches();
  ads();
  Timer& t = timer(500.0f);
  run(59.0f);
  show(gm->Pause_Panel);
  run(1.2f);
  EXPECT_FALSE(is_shown(gm->Time_Image));
  EXPECT_FALSE(audio::paused());
  EXPECT_LT(t.adElapsedTime, 1.0f);
  hide(gm->Pause_Panel);
  // The skipped offer came at about 60 s and this ends at 118.2 s, so a count that had not
  // restarted would already have shown the notice.
  run(58.0f);
  EXPECT_FALSE(is_shown(gm->Time_Image));
  run(2.0f);  // 60 s after the skipped offer
  EXPECT_TRUE(is_shown(gm->Time_Image));
}

TEST_F(TimerTest, StoppedTimeDoesNotCountTowardsTheOffer) {
  switches();
  ads();
  Timer& t = timer(500.0f);
  run(30.0f);
  eng.set_time_scale(0.0f);
  run(100.0f);
  EXPECT_NEAR(t.totalTimeSec, 470.0f, 0.05f);
  EXPECT_NEAR(t.adElapsedTime, 30.0f, 0.05f);
  eng.set_time_scale(1.0f);
  // The 100 s at time scale zero add nothing: 30 + 29.9 is still just short of 60.
  run(29.9f);
  EXPECT_FALSE(is_shown(gm->Time_Image));
  run(0.2f);
  EXPECT_TRUE(is_shown(gm->Time_Image));
  // Re-enabling resets the offer count but not the time left.
  const float left = t.totalTimeSec;
  run(10.0f);
  t.set_enabled(false);
  t.set_enabled(true);
  EXPECT_FLOAT_EQ(t.adElapsedTime, 0.0f);
  EXPECT_NEAR(t.totalTimeSec, left - 10.0f, 0.05f);
}

TEST_F(TimerTest, NoOfferWithoutALevelController) {
  eng.register_scene("Bare", [](Scene& s) { s.create("Root"); });
  eng.load_scene_now(eng.scene_index("Bare"));
  Timer& t = timer(500.0f, false);
  // The count still passes 60 s and restarts, leaving about 0.5 s, but without a level nothing is
  // paused or scheduled.
  run(60.5f);
  EXPECT_FALSE(audio::paused());
  EXPECT_FALSE(t.is_invoking("HideTimeImage"));
  EXPECT_LT(t.adElapsedTime, 1.0f);
}

}  // namespace
}  // namespace ks::test
