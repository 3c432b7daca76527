// The small components around the classic menu, each on its own: the typewriter, the frame settings,
// the orbit camera and the turntable, the sky presets, the fading picture, the persisted volume
// pair, the audio service's menu sounds, the remote table's look-ups and the scene loaders.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio_source.h"
#include "engine/device.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/AudioManager_BG.h"
#include "game/Basic_Game_Temp/Game_Scripts/Control_Sound.h"
#include "game/Basic_Game_Temp/Game_Scripts/Rotate_GameobjctInput.h"
#include "game/Basic_Game_Temp/Game_Scripts/RotationAround_Gameobject.h"
#include "game/front_end/AutoTypeText.h"
#include "game/front_end/FPSSettings.h"
#include "game/front_end/SceneLoad.h"
#include "game/front_end/loading.h"
#include "game/scene_dressing/MamageFadeImg.h"
#include "game/scene_dressing/ScrptSKYBOXSET.h"
#include "game/scene_dressing/SkyboxManager.h"
#include "game/services/FirebaseRemoteConfigHandler.h"
#include "tests/game/level_fixture.h"

namespace ks::test {
namespace {

class FrontEndParts : public LevelTest {
 protected:
  FrontEndParts() {
    RotationAround_Gameobject::isDrag = false;
    RotationAround_Gameobject::isMousePressed = false;
    FPSSettings::keep_terminal_log = false;
  }
  /// A plain scene to put objects in (the test build table's menu stand-in).
  Scene& scene() {
    if (!m_scene) m_scene = eng.load_scene_now(eng.scene_index("Main_Menu"));
    return *m_scene;
  }
  GameObject& make(const std::string& name) { return scene().create(name); }
  Scene* m_scene = nullptr;
};

// ------------------------------------------------------------------------------------ typewriter

TEST_F(FrontEndParts, TypewriterTypesTheLevelsInstructionAtItsLetterSpeed) {
  Main_Menu::levelNum = 1;
  GameObject& o = scene().create("Instructions");
  o.set_active(false);
  auto& text = o.add_component<Text>();
  auto& sound = o.add_component<AudioSource>();
  auto& t = o.add_component<AutoTypeText>();
  t.Instructions = {"first level", "Stop at red!"};  // 12 characters
  t.IsSoundPlay = true;
  t.typing = sound;
  AudioClip keys = AudioClip::from_levels("typing", std::vector<float>(44100, 0.1f));
  t.Typing_Sound = &keys;
  o.set_active(true);
  EXPECT_EQ(text.text, "Stop at red!") << "set when created";
  frame();
  EXPECT_EQ(t.word, "Stop at red!");
  EXPECT_EQ(sound.played(), std::vector<std::string>{"typing"});
  run(1.1f);
  EXPECT_LT(text.text.size(), 12u);
  EXPECT_EQ(text.text, std::string("Stop at red!").substr(0, text.text.size()));
  run(0.15f);
  EXPECT_EQ(text.text, "Stop at red!") << "12 characters at 0.1 s are typed after 1.2 s";
  o.set_active(false);
  EXPECT_TRUE(text.text.empty()) << "a disabled label is cleared";
}

TEST_F(FrontEndParts, TypewriterWithALevelOutsideItsListShowsAnEmptyLabel) {
  for (int level : {2, -1, 40}) {
    Main_Menu::levelNum = level;
    GameObject& o = make("Instructions_" + std::to_string(level));
    o.set_active(false);
    auto& text = o.add_component<Text>();
    text.text = "scene text";
    o.add_component<AutoTypeText>().Instructions = {"a", "b"};
    o.set_active(true);
    run(0.5f);
    EXPECT_TRUE(text.text.empty()) << level;
  }
}

// -------------------------------------------------------------------------------- frame settings

TEST_F(FrontEndParts, FrameRateFollowsTheScreenAbove3000MegabytesAndOneCopySurvives) {
  device::set_screen_refresh_rate(144);
  struct Case {
    int mb;
    int fps;
  };
  for (const Case c : {Case{3000, 60}, Case{3001, 144}, Case{2048, 60}}) {
    device::set_memory_mb(c.mb);
    GameObject& o = make("FPSSettings");
    auto& f = o.add_component<FPSSettings>();
    EXPECT_EQ(device::target_frame_rate(), c.fps) << c.mb;
    EXPECT_FLOAT_EQ(f.DeviceRam, float(c.mb));
    EXPECT_TRUE(device::never_sleep());
    if (FPSSettings::instance != &f) {
      frame();
      EXPECT_EQ(eng.find_path("//FPSSettings")->get_component<FPSSettings>(), FPSSettings::instance)
          << "a second copy removes itself";
    }
  }
  EXPECT_EQ(FPSSettings::instance->object().scene(), &eng.persistent_scene());
  log_info("after the frame settings");
  EXPECT_TRUE(logged("after the frame settings")) << "the log file and the dump keep every line";
}

// ---------------------------------------------------------------------------------- orbit camera

class Orbit : public FrontEndParts {
 protected:
  RotationAround_Gameobject& orbit(bool gameplay = false) {
    GameObject& t = make("Target");
    t.set_position({0, 1, 0});
    target = &t;
    GameObject& cam = make("Orbit");
    cam.set_position({0, 3, -10});
    auto& o = cam.add_component<RotationAround_Gameobject>();
    o.target = t;
    o.distance = 10.0f;
    o.IsInGameplay = gameplay;
    frame();
    return o;
  }
  static PointerEvent at(float x, float y) {
    PointerEvent e;
    e.position = {x, y};
    return e;
  }
  GameObject* target = nullptr;
};

TEST_F(Orbit, DragTurnsTheCameraAndPitchStaysWithinItsLimits) {
  RotationAround_Gameobject& o = orbit();
  EXPECT_EQ(RotationAround_Gameobject::instance, &o);
  o.on_pointer_down(at(100, 100));
  o.on_drag(at(120, 100));
  EXPECT_TRUE(RotationAround_Gameobject::isDrag);
  for (float dy : {-5000.0f, 5000.0f}) {
    eng.input().begin_frame();
    eng.input().add_mouse_motion({0.0f, dy});
    frame();
    // The pointer moving up the screen lowers the camera (pitch falls as "Mouse Y" rises).
    EXPECT_FLOAT_EQ(o.y, dy < 0 ? o.yMinLimit : o.yMaxLimit) << dy;
  }
  const Vec3 offset = o.object().position() - target->position();
  EXPECT_NEAR(glm::length(offset), 10.0f, 1e-3f) << "always at its distance";
  EXPECT_NEAR(glm::dot(glm::normalize(-offset), o.object().forward()), 1.0f, 1e-4f) << "looking at the target";
}

TEST_F(Orbit, ReleaseAfterAShortMoveOnEitherAxisStopsAtOnceALongOneASecondLater) {
  struct Case {
    Vec2 down, up;
    bool still_dragging;
  };
  for (const Case c :
       {Case{{100, 100}, {104, 140}, false}, Case{{100, 100}, {160, 103}, false}, Case{{100, 100}, {160, 140}, true}}) {
    RotationAround_Gameobject& o = orbit();
    o.on_pointer_down(at(c.down.x, c.down.y));
    o.on_drag(at(c.up.x, c.up.y));
    o.on_pointer_up(at(c.up.x, c.up.y));
    EXPECT_EQ(RotationAround_Gameobject::isDrag, c.still_dragging);
    EXPECT_EQ(o.is_invoking("StartCounting"), c.still_dragging);
    run(0.05f);
    EXPECT_FALSE(RotationAround_Gameobject::isDrag) << "the first count ends the drag";
    o.on_drag(at(1, 1));
    EXPECT_FALSE(o.is_invoking("StartCounting")) << "a new drag cancels the count";
    eng.destroy(o.object());
    frame();
  }
}

TEST_F(Orbit, WithoutADragItDriftsAndFollowsAMovingTarget) {
  RotationAround_Gameobject& o = orbit();
  o.rotationSpeed = 1.0f;
  const float x0 = o.x;
  run(1.0f);
  EXPECT_NEAR(o.x - x0, 1.0f * 250.0f * 0.02f, 0.01f) << "degrees a second: rotationSpeed x xSpeed x 0.02";
  o.rotationSpeed = 0.0f;
  const Quat still = o.object().rotation();
  target->set_position({5, 1, 5});
  frame();
  EXPECT_NEAR(glm::length(o.object().position() - target->position()), 10.0f, 1e-3f);
  EXPECT_NEAR(std::fabs(glm::dot(still, o.object().rotation())), 1.0f, 1e-6f) << "no turn without drift";
}

TEST_F(Orbit, InGameplayItOrbitsTheChosenVehicleAndIgnoresDrags) {
  Game_Manager& gm = start();
  GameObject& cam = eng.active_scene()->create("Orbit");
  auto& o = cam.add_component<RotationAround_Gameobject>();
  o.IsInGameplay = true;
  o.target = cam;  // replaced at start
  frame();
  EXPECT_EQ(o.target.get(), gm.Vehicle_Selected.get());
  const float y0 = o.y;
  o.on_pointer_down(at(0, 0));
  o.on_drag(at(300, 300));
  EXPECT_FALSE(RotationAround_Gameobject::isDrag);
  eng.input().begin_frame();
  eng.input().add_mouse_motion({0, -800});
  frame();
  EXPECT_FLOAT_EQ(o.y, y0);
}

// ------------------------------------------------------------------------------------- turntable

TEST_F(FrontEndParts, TurntableTurnsAboutItsOwnOrTheWorldsAxes) {
  struct Case {
    Rotate_GameobjctInput::Space space;
    Vec3 forward;
  };
  // Rolled a quarter turn, the object's own up axis is the world's -x: a quarter turn about it tips
  // the nose up or down, about the world's up it swings sideways.
  for (const Case c :
       {Case{Rotate_GameobjctInput::Space::Self, {0, -1, 0}}, Case{Rotate_GameobjctInput::Space::World, {1, 0, 0}}}) {
    GameObject& o = make("Turntable");
    o.set_rotation(euler_deg(0, 0, 90));
    auto& t = o.add_component<Rotate_GameobjctInput>();
    t.rotation = {0, 90, 0};
    t.space = c.space;
    run(1.0f);
    const Vec3 f = o.forward();
    EXPECT_NEAR(std::fabs(f.x), std::fabs(c.forward.x), 0.03f);
    EXPECT_NEAR(std::fabs(f.y), std::fabs(c.forward.y), 0.03f);
    eng.destroy(o);
    frame();
  }
  // Held down, the pointer's sideways movement turns it instead.
  GameObject& o = make("Held");
  auto& t = o.add_component<Rotate_GameobjctInput>();
  t.rotation = {0, 500, 0};
  t.speed = 60.0f;
  eng.input().set_mouse_button(0, true);
  frame();
  EXPECT_NEAR(std::fabs(glm::dot(o.rotation(), Quat(1, 0, 0, 0))), 1.0f, 1e-6f) << "no movement, no turn";
  eng.input().set_mouse_button(0, false);
}

// ------------------------------------------------------------------------------------------- sky

TEST_F(FrontEndParts, SkyTurnsToNinetyDegreesAndStartsAgain) {
  GameObject& o = make("Sky");
  auto& m = o.add_component<SkyboxManager>();
  auto sky = gradient_sky({0, 0, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1});
  m.skyboxes = {sky};
  frame();
  EXPECT_EQ(RenderSettings::current().skybox, sky);
  run(8.9f);
  EXPECT_NEAR(sky->get_float("_Rotation"), 89.0f, 0.5f);
  run(0.15f);
  EXPECT_GT(sky->get_float("_Rotation"), 0.0f);
  EXPECT_LT(sky->get_float("_Rotation"), 2.0f) << "back to the start after 90";

  GameObject& none = make("NoSky");
  none.add_component<SkyboxManager>();
  frame();
  EXPECT_TRUE(logged("Skyboxes not assigned in the inspector!"));
}

TEST_F(FrontEndParts, SkyPresetSetsFogAtTheFramesEndAndPicksTheDrivingSurroundings) {
  struct Case {
    int old1, new4;
    bool old_shown, new_shown;
  };
  for (const Case c : {Case{1, 1, true, false}, Case{0, 1, false, true}, Case{0, 0, true, true}}) {
    RenderSettings::reset();
    prefs->set_int(saved_keys::DrivingOldMod1, c.old1);
    prefs->set_int(saved_keys::DrivingNewMod4, c.new4);
    GameObject& old_env = make("Old");
    GameObject& new_env = make("New");
    GameObject& o = make("ScrptSKYBOXSET");
    auto& p = o.add_component<ScrptSKYBOXSET>();
    p.SkyboxMateril = gradient_sky({0.1f, 0.2f, 0.3f, 1}, {1, 1, 1, 1}, {0, 0, 0, 1});
    p.OldDrivingEnvironmnt = old_env;
    p.NewDrivingEnvironmnt = new_env;
    p.fogColor = {0.2f, 0.3f, 0.4f, 1};
    p.fogFarDistance = 250.0f;
    frame();
    EXPECT_EQ(old_env.active_self(), c.old_shown);
    EXPECT_EQ(new_env.active_self(), c.new_shown);
    const RenderSettings& rs = RenderSettings::current();
    EXPECT_TRUE(rs.fog);
    EXPECT_EQ(rs.skybox, p.SkyboxMateril);
    EXPECT_FLOAT_EQ(rs.fog_end, 250.0f);
    EXPECT_FLOAT_EQ(rs.fog_start, 0.0f);
    EXPECT_FLOAT_EQ(rs.fog_color.z, 0.4f);
  }
}

TEST_F(FrontEndParts, FadingPictureHidesItselfEachTimeItIsShown) {
  GameObject& o = make("Fade");
  o.set_active(false);
  o.add_component<MamageFadeImg>().TimeToDisable = 0.5f;
  o.set_active(true);
  run(0.45f);
  EXPECT_TRUE(o.active_self());
  run(0.1f);
  EXPECT_FALSE(o.active_self());
  o.set_active(true);
  run(0.55f);
  EXPECT_FALSE(o.active_self()) << "again after being shown again";
}

// ---------------------------------------------------------------------------------------- volumes

TEST_F(FrontEndParts, PersistedVolumesStoreFullOnTheFirstRunAndComeBackLater) {
  auto panel = [&](float music_at, float fx_at) {
    GameObject& o = make("AudioManager_BG");
    GameObject& canvas = ui::make_canvas(o, "Canvas");
    Slider& music = ui::make_slider(canvas, "Music", {0.5f, 0.5f}, {0, 0}, {100, 20}, 0, 1, music_at);
    Slider& fx = ui::make_slider(canvas, "Fx", {0.5f, 0.5f}, {0, 40}, {100, 20}, 0, 1, fx_at);
    auto& src = o.add_component<AudioSource>();
    auto& m = o.add_component<AudioManager_BG>();
    m.Bg_Slider = music;
    m.Sound_Effect_Slider = fx;
    m.BAckground_Audio = {src};
    const ObjectHandle h = o.handle();
    auto update = [h](float) {
      if (GameObject* g = h.get()) g->get_component<AudioManager_BG>()->Update_Sound();
    };
    music.on_value_changed_add(update);
    fx.on_value_changed_add(update);
    frame();
    return std::tuple<AudioManager_BG*, Slider*, Slider*, AudioSource*>{&m, &music, &fx, &src};
  };
  auto [m, music, fx, src] = panel(0.3f, 0.3f);
  EXPECT_EQ(prefs->get_int(saved_keys::FirstPlay), -1);
  EXPECT_FLOAT_EQ(prefs->get_float(saved_keys::Background_Pref), 1.0f);
  EXPECT_FLOAT_EQ(prefs->get_float(saved_keys::Sound_Effect_Pref), 1.0f);
  EXPECT_FLOAT_EQ(music->value(), 1.0f);
  music->set_value(0.4f);
  fx->set_value(0.1f);
  EXPECT_FLOAT_EQ(src->volume, 0.4f);
  EXPECT_FLOAT_EQ(prefs->get_float(saved_keys::Sound_Effect_Pref), 0.1f);
  eng.destroy(m->object());
  frame();

  // The next start puts both sliders back, even though each slider stores both as it moves.
  auto [m2, music2, fx2, src2] = panel(0.9f, 0.9f);
  EXPECT_FLOAT_EQ(music2->value(), 0.4f);
  EXPECT_FLOAT_EQ(fx2->value(), 0.1f);
  EXPECT_FLOAT_EQ(m2->Sound_Effect_float, 0.1f);
  EXPECT_FLOAT_EQ(prefs->get_float(saved_keys::Sound_Effect_Pref), 0.1f);
  EXPECT_FLOAT_EQ(src2->volume, 0.4f);
}

TEST_F(FrontEndParts, SceneSoundsTakeTheStoredVolumesAndSilenceBeforeAnyWereStored) {
  struct Case {
    bool stored;
    float music, fx;
  };
  for (const Case c : {Case{false, 0.0f, 0.0f}, Case{true, 0.6f, 0.2f}}) {
    if (c.stored) {
      prefs->set_float(saved_keys::Background_Pref, c.music);
      prefs->set_float(saved_keys::Sound_Effect_Pref, c.fx);
    }
    GameObject& o = make("Control_Sound");
    o.set_active(false);
    auto& bg = o.add_component<AudioSource>();
    auto& fx = o.add_component<AudioSource>();
    auto& cs = o.add_component<Control_Sound>();
    cs.BAckground_Audio = {bg};
    cs.Sound_Effect_Audio = {fx};
    o.set_active(true);
    EXPECT_FLOAT_EQ(bg.volume, c.music);
    EXPECT_FLOAT_EQ(fx.volume, c.fx);
  }
}

TEST_F(FrontEndParts, MenuMusicRestartsAndClicksGoToTheEffectsChannel) {
  SoundsManager& sm = sounds();
  AudioClip menu = AudioClip::from_levels("music_menu", std::vector<float>(4410, 0.1f));
  AudioClip click = AudioClip::from_levels("click", std::vector<float>(441, 0.1f));
  sm.Main_Menu_Music = &menu;
  sm.Btn_Click = &click;
  sm.PlayMM_Music();
  sm.PlayMM_Music();
  EXPECT_EQ(music->played(), (std::vector<std::string>{"music_menu", "music_menu"}));
  EXPECT_EQ(music->clip, &menu);
  sm.playClick();
  EXPECT_EQ(effects->played(), std::vector<std::string>{"click"});
  EXPECT_TRUE(impacts->played().empty());
  sm.Other_Musics = Ref<AudioSource>{};
  sm.playClick();  // no channel: nothing
  EXPECT_EQ(effects->played().size(), 1u);
}

// ------------------------------------------------------------------------------ remote and loaders

TEST_F(FrontEndParts, RemoteTableLooksUpByKeyAndPositionAndOnlyTheFirstHandlerIsPublished) {
  GameObject& o = make("Remote_Config");
  auto& h = o.add_component<FirebaseRemoteConfigHandler>();
  h.RemoteData = FirebaseRemoteConfigHandler::shipped_table();
  EXPECT_EQ(FirebaseRemoteConfigHandler::Instance, &h);
  EXPECT_GE(h.RemoteData.size(), 33u);
  EXPECT_EQ(h.GetRemoteDataValueByString("open_app"), "True");
  EXPECT_EQ(h.GetRemoteDataValueByString("cross_promotion_app_link"), "");
  EXPECT_FALSE(h.GetRemoteDataValueByString("Open_App"));
  EXPECT_EQ(h.GetRemoteDataValueByIndex(0), "True");
  EXPECT_FALSE(h.GetRemoteDataValueByIndex(-1));
  EXPECT_FALSE(h.GetRemoteDataValueByIndex(int(h.RemoteData.size())));
  run(0.1f);
  EXPECT_EQ(o.scene(), &eng.persistent_scene()) << "a root handler outlives the splash";
  auto& later = make("Another").add_component<FirebaseRemoteConfigHandler>();
  EXPECT_EQ(FirebaseRemoteConfigHandler::Instance, &h);
  (void)later;
}

TEST_F(FrontEndParts, SceneLoadersGoToTheirBuildIndices) {
  ASSERT_GE(eng.scene_count(), 3);
  GameObject& panel = make("Panel");
  panel.set_active(false);
  auto& l = make("loading").add_component<loading>();
  l.panel = panel;
  l.A();
  EXPECT_TRUE(panel.active_self());
  run(0.2f);
  EXPECT_EQ(eng.scenes().front()->build_index(), 2);

  m_scene = nullptr;
  Scene& s = *eng.load_scene_now(2);
  s.create("SceneLoad").add_component<SceneLoad>();
  run(0.1f);
  EXPECT_EQ(eng.scenes().front()->build_index(), 1);
}

}  // namespace
}  // namespace ks::test
