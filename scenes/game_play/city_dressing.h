#pragma once
// What sets the new-driving environment's city apart from the old one's countryside: a river with
// drifting ripples round two sides of the levels (water_movment), its stone embankments, and huge
// rooftop adverts on the city blocks whose pictures slide (Animationtexture), lit at night.
namespace ks {
class GameObject;
class Scene;
/// Builds the river and the rooftop adverts under `city`; `radius` is where the city blocks stand.
void add_city_dressing(Scene& s, GameObject& city, float radius, bool night);
}  // namespace ks
