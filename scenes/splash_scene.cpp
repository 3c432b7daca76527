// "Splash", the classic splash (build index 0): the title card, the audio service and the frame
// settings made once per run, and "Remote_Config", hidden, carrying the remote-configuration handler
// and the disabled advert switches that the splash sequence wakes in turn, and push messaging, which
// starts when that object is shown and stays with it for the run.
#include "scenes/splash_scene.h"

#include "engine/render_components.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/SoundsManager.h"
#include "game/front_end/FPSSettings.h"
#include "game/front_end/PluginManager.h"
#include "game/front_end/Splashscenescript.h"
#include "game/services/FirebaseRemoteConfigHandler.h"
#include "game/services/adscalling.h"
#include "scenes/audio_service.h"
#include "scenes/remote_config_holder.h"

namespace ks {

void build_splash_scene(Scene& s) {
  RenderSettings::reset();
  GameObject& cam = s.create("Splash Camera");
  auto& c = cam.add_component<Camera>();
  c.clear = Camera::Clear::SolidColor;
  c.background = {0.06f, 0.08f, 0.13f, 1};

  // One service for the whole run: the splash is seen once, and a later copy would play beside it.
  if (!SoundsManager::instance) create_audio_service(s);
  if (!FPSSettings::instance) s.create("FPSSettings").add_component<FPSSettings>();
  s.create("PluginManager").add_component<PluginManager>();

  GameObject& remote = s.create("Remote_Config");
  // The handler, and with it push messaging, once per run: a second visit brings only switches.
  if (!FirebaseRemoteConfigHandler::Instance) {
    add_remote_config_components(remote, false);
    add_push_components(remote);
  } else {
    remote.add_component<adscalling>().set_enabled(false);
  }
  remote.set_active(false);

  GameObject& splash = s.create("Splashscenescript");
  splash.add_component<Splashscenescript>().Remote_Config = remote;

  GameObject& canvas = ui::make_canvas(s, "Splash Canvas");
  ui::make_panel(canvas, "Backdrop", {0.06f, 0.08f, 0.13f, 1});
  ui::make_image(canvas, "Road Stripe", {0.5f, 0.5f}, {0, -40}, {1280, 90}, {0.16f, 0.17f, 0.2f, 1});
  for (int i = 0; i < 8; ++i)
    ui::make_image(canvas, "Lane Mark", {0.5f, 0.5f}, {float(i - 4) * 170.0f + 85.0f, -40}, {90, 10},
                   {0.95f, 0.82f, 0.25f, 1});
  Text& title = ui::make_text(canvas, "Title", {0.5f, 0.5f}, {0, 110}, {1000, 160}, "Kerbside", 120);
  title.bold = true;
  title.color = {0.98f, 0.78f, 0.22f, 1};
  Text& sub = ui::make_text(canvas, "Subtitle", {0.5f, 0.5f}, {0, -170}, {1000, 60}, "driving school & parking", 36);
  sub.color = {0.85f, 0.88f, 0.95f, 1};
}

}  // namespace ks
