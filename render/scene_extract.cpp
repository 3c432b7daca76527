#include "render/scene_extract.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/render_components.h"

namespace ks::render {

namespace {

static_assert(static_cast<int>(MeshShape::Quad) == static_cast<int>(Mesh::Quad), "the two mesh lists match");
static_assert(static_cast<int>(ks::FogMode::ExponentialSquared) == static_cast<int>(render::FogMode::ExponentialSquared),
              "the two fog mode lists match");

// Materials made for hover outlines carry these; the renderer draws no hull, so the outline shows as a
// glow of its colour over the surface.
constexpr float kOutlineGlow = 0.35f;

}  // namespace

int SceneExtractor::texture_id(Renderer& r, const Texture* t) {
  if (!t) return -1;
  Texture::RenderCache& c = t->render_cache;
  if (c.renderer == r.serial() && c.revision == t->revision()) return c.id;
  if (c.renderer != r.serial()) c.id = -1;
  if (!t->path().empty()) {
    if (c.id < 0) c.id = r.load_texture(t->path());
  } else if (!t->pixels().empty()) {
    if (c.id >= 0) r.update_texture(c.id, t->width(), t->height(), t->pixels().data());
    else c.id = r.texture_rgba(t->width(), t->height(), t->pixels().data());
  }
  c.renderer = r.serial();
  c.revision = t->revision();
  return c.id;
}

void SceneExtractor::extract(Renderer& r, const Engine* engine, int width, int height, FrameData& frame) {
  frame.clear();
  const RenderSettings& rs = RenderSettings::current();
  const ks::Camera* cam = ks::Camera::main();

  if (!cam) {
    // Nothing looks at the world: a black screen with the UI over it.
    frame.sky.enabled = false;
    frame.camera.clear_color = {0, 0, 0, 1};
  } else {
    const GameObject& co = cam->object();
    frame.camera.position = co.position();
    frame.camera.rotation = co.rotation();
    frame.camera.fov_deg = cam->field_of_view;
    frame.camera.near = cam->near_clip;
    frame.camera.far = cam->far_clip;
    frame.camera.layer_cull = cam->layer_cull_distances;
    frame.camera.clear_color = cam->background;

    frame.sky.enabled = cam->clear == ks::Camera::Clear::Sky;
    if (const Material* sky = rs.skybox.get()) {
      glm::vec3 tint(sky->color);
      frame.sky.texture = texture_id(r, sky->texture.get());
      frame.sky.tint = tint;
      frame.sky.exposure = sky->get_float("_Exposure", 1.0f);
      frame.sky.rotation_deg = sky->get_float("_Rotation", 0.0f);
      frame.sky.top = glm::vec3(sky->get_color("_TopColor", kSkyTopDefault)) * tint;
      frame.sky.horizon = glm::vec3(sky->get_color("_HorizonColor", kSkyHorizonDefault)) * tint;
      frame.sky.bottom = glm::vec3(sky->get_color("_BottomColor", kSkyBottomDefault)) * tint;
    }

    frame.fog.enabled = rs.fog;
    frame.fog.mode = static_cast<FogMode>(rs.fog_mode);
    frame.fog.color = glm::vec3(rs.fog_color);
    frame.fog.density = rs.fog_density;
    frame.fog.start = rs.fog_start;
    frame.fog.end = rs.fog_end;

    frame.sun.ambient = glm::vec3(rs.ambient_light);
    frame.sun.direction = rs.sun_direction;
    frame.sun.color = glm::vec3(rs.sun_color);
    frame.sun.intensity = rs.sun_intensity;
    const ks::Light* sun = nullptr;
    for (const ks::Light* l : ks::Light::live()) {
      if (l->type == LightType::Directional) {
        if (!sun || l->intensity > sun->intensity) sun = l;
        continue;
      }
      render::Light& out = frame.lights.emplace_back();
      out.kind = l->type == LightType::Spot ? render::Light::Kind::Spot : render::Light::Kind::Point;
      out.position = l->object().position();
      out.direction = l->object().forward();
      out.color = glm::vec3(l->color);
      out.intensity = l->intensity;
      out.range = l->range;
      out.spot_angle_deg = l->spot_angle;
    }
    if (sun) {
      frame.sun.direction = sun->object().forward();
      frame.sun.color = glm::vec3(sun->color);
      frame.sun.intensity = sun->intensity;
    }

    static const Material kDefault;
    for (const MeshRenderer* mr : MeshRenderer::live()) {
      const GameObject& o = mr->object();
      const Mat4& world = o.world_matrix();
      const uint8_t layer = static_cast<uint8_t>(o.layer() & 31);
      for (const MeshPart& part : mr->parts) {
        const Material* m = mr->shared_material(static_cast<size_t>(std::max(part.material, 0))).get();
        if (!m) m = &kDefault;
        DrawItem& d = frame.items.emplace_back();
        d.mesh = static_cast<Mesh>(part.shape);
        d.world = world * part.local;
        d.color = m->color;
        d.emission = m->emission_on() ? glm::vec3(m->emission_color) : glm::vec3(0);
        if (m->outline_width() > 0) d.emission += glm::vec3(m->outline_color()) * kOutlineGlow;
        d.texture = texture_id(r, m->texture.get());
        d.tex_offset = m->texture_offset;
        d.tex_scale = m->texture_scale;
        d.layer = layer;
      }
    }

    for (const ParticleSystem* ps : ParticleSystem::live()) {
      int tex = texture_id(r, ps->texture.get());
      const ParticleSystem::Particle* p = ps->particles();
      for (int i = 0; i < ps->particle_count(); ++i) {
        float life = p[i].lifetime > 0 ? clamp01(p[i].age / p[i].lifetime) : 1.0f;
        frame.billboards.push_back({p[i].position, ps->size_at(p[i]), ps->color_at(life), tex});
      }
    }
  }

  if (engine) extract_ui(r, *engine, width, height, frame);
}

void SceneExtractor::extract_ui(Renderer&, const Engine&, int, int, FrameData&) {}

}  // namespace ks::render
