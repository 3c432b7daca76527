/*
 * Builds a small static scene from scaled boxes under one root object: ground, road and a red box,
 * seen by a raised camera that is pitched by 15 degrees. The sky is a material with three colours,
 * put into the shared render settings after their reset.
 */
#include "scenes/start_scene.h"

#include "engine/render_components.h"
#include "engine/scene.h"

namespace ks {

void build_start_scene(Scene& s) {
  RenderSettings::reset();
  auto sky = std::make_shared<Material>();
  sky->set_color("_TopColor", {0.25f, 0.45f, 0.8f, 1});
  sky->set_color("_HorizonColor", {0.75f, 0.85f, 0.95f, 1});
  sky->set_color("_BottomColor", {0.4f, 0.42f, 0.4f, 1});
  // This must follow the reset above, which would otherwise undo it.
  RenderSettings::current().skybox = sky;

  GameObject& root = s.create("Start");
  GameObject& cam = s.create("Camera", &root);
  cam.set_position({0, 3, -6});
  cam.set_rotation(euler_deg(15, 0, 0));
  cam.add_component<Camera>();

  GameObject& ground = s.create("Ground", &root);
  ground.set_local_scale({40, 0.2f, 40});
  auto grass = std::make_shared<Material>();
  grass->color = {0.3f, 0.55f, 0.25f, 1};
  ground.add_component<MeshRenderer>(MeshShape::Box, grass);

  GameObject& road = s.create("Road", &root);
  // For a unit box the ground's top is at 0.1, so a road 0.02 thick centred at 0.11 rests exactly
  // on it and does not share its top surface.
  road.set_local_position({0, 0.11f, 10});
  road.set_local_scale({6, 0.02f, 40});
  auto asphalt = std::make_shared<Material>();
  asphalt->color = {0.2f, 0.2f, 0.22f, 1};
  road.add_component<MeshRenderer>(MeshShape::Box, asphalt);

  GameObject& box = s.create("Box", &root);
  box.set_local_position({0, 1, 6});
  auto red = std::make_shared<Material>();
  red->color = {0.85f, 0.15f, 0.1f, 1};
  box.add_component<MeshRenderer>(MeshShape::Box, red);
}

}  // namespace ks
