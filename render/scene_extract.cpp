#include "render/scene_extract.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/render_components.h"
#include "engine/ui.h"

namespace ks::render {

namespace {

static_assert(static_cast<int>(MeshShape::Quad) == static_cast<int>(Mesh::Quad), "the two mesh lists match");
static_assert(static_cast<int>(ks::FogMode::ExponentialSquared) ==
                  static_cast<int>(render::FogMode::ExponentialSquared),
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
    if (c.id >= 0)
      r.update_texture(c.id, t->width(), t->height(), t->pixels().data());
    else
      c.id = r.texture_rgba(t->width(), t->height(), t->pixels().data());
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
    // Without a skybox material, the sky's picture and colours stay as frame.clear() left them.
    if (const Material* sky = rs.skybox.get()) {
      glm::vec3 tint(sky->color);
      frame.sky.texture = texture_id(r, sky->texture.get());
      frame.sky.tint = tint;
      frame.sky.exposure = sky->get_float("_Exposure", 1.0f);
      frame.sky.rotation_deg = sky->get_float("_Rotation", 0.0f);
      // The three gradient colours are tinted here, while the picture's tint travels separately in
      // sky.tint. A horizon of 0.5 with a tint of 0.5 is stored as 0.25.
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

    // The settings supply the sun unless a directional light replaces it below; ambient light
    // comes from the settings either way.
    frame.sun.ambient = glm::vec3(rs.ambient_light);
    frame.sun.direction = rs.sun_direction;
    frame.sun.color = glm::vec3(rs.sun_color);
    frame.sun.intensity = rs.sun_intensity;
    const ks::Light* sun = nullptr;
    for (const ks::Light* l : ks::Light::live()) {
      if (l->type == LightType::Directional) {
        // The brightest directional light becomes the sun and the others are left out of the
        // frame. On a tie the first wins: of 0.8, 1.2 and 1.2, the second is kept.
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
      // Keeps the layer within 0 to 31; 33 would wrap to 1.
      const uint8_t layer = static_cast<uint8_t>(o.layer() & 31);
      for (const MeshPart& part : mr->parts) {
        // A negative index means material 0. Cast to size_t directly, -1 would become a huge
        // index.
        const Material* m = mr->shared_material(static_cast<size_t>(std::max(part.material, 0))).get();
        if (!m) m = &kDefault;
        DrawItem& d = frame.items.emplace_back();
        d.mesh = static_cast<Mesh>(part.shape);
        // The part's own transform applies first, then the object's.
        d.world = world * part.local;
        d.color = m->color;
        d.emission = m->emission_on() ? glm::vec3(m->emission_color) : glm::vec3(0);
        // The glow adds to the material's emission: 0.1 under a white outline becomes 0.45.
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
        // Fraction of life used up: age 1 of 4 gives 0.25. A lifetime of zero or less counts as
        // fully aged, which avoids the division.
        float life = p[i].lifetime > 0 ? clamp01(p[i].age / p[i].lifetime) : 1.0f;
        frame.billboards.push_back({p[i].position, ps->size_at(p[i]), ps->color_at(life), tex});
      }
    }
  }

  (void)width;
  (void)height;
  if (engine) extract_ui(r, frame);
}

// Returns a borrowed pointer; m_pictures holds the texture until the widget asks for another path.
// The widget's address is just a key and is not dereferenced here.
const Texture* SceneExtractor::widget_texture(const Graphic* widget, const std::string& path) {
  if (path.empty()) return nullptr;
  WidgetPicture& p = m_pictures[widget];
  // A widget deleted and another made at the same address shows up as a changed path, so the cache
  // never serves a stale picture.
  if (p.path != path || !p.texture) {
    p.path = path;
    p.texture = Texture::from_file(path);
  }
  return p.texture.get();
}

void SceneExtractor::extract_ui(Renderer& r, FrameData& frame) {
  m_ui.clear();
  collect_ui(m_ui);
  for (const UiDrawEntry& d : m_ui) {
    const Graphic* g = d.graphic;
    Vec4 color = g->color * d.tint;
    color.a *= d.alpha;
    if (color.a <= 0.0f) continue;
    if (const auto* text = dynamic_cast<const Text*>(g)) {
      if (text->text.empty()) continue;
      UiText t;
      t.min = d.rect.min;
      t.max = d.rect.max;
      t.text = text->text;
      t.size_px = text->font_size * d.scale;
      t.color = color;
      t.halign = text->align == Text::Align::Left    ? HAlign::Left
                 : text->align == Text::Align::Right ? HAlign::Right
                                                     : HAlign::Center;
      t.valign = text->valign == Text::VAlign::Top      ? VAlign::Top
                 : text->valign == Text::VAlign::Bottom ? VAlign::Bottom
                                                        : VAlign::Middle;
      t.bold = text->bold;
      t.wrap = text->wrap;
      frame.ui.emplace_back(t);
    } else if (const auto* img = dynamic_cast<const Image*>(g)) {
      UiQuad q;
      q.min = d.rect.min;
      q.max = d.rect.max;
      q.color = color;
      q.texture = texture_id(r, widget_texture(g, img->sprite));
      switch (img->fill_method) {
        case Image::FillMethod::None: q.fill_kind = Fill::None; break;
        case Image::FillMethod::Horizontal: q.fill_kind = Fill::Horizontal; break;
        case Image::FillMethod::Vertical: q.fill_kind = Fill::Vertical; break;
        case Image::FillMethod::Radial: q.fill_kind = Fill::Radial; break;
      }
      q.fill = img->fill_amount;
      q.fill_reverse = img->fill_reverse;
      frame.ui.emplace_back(q);
    } else if (const auto* raw = dynamic_cast<const RawImage*>(g)) {
      UiQuad q;
      q.min = d.rect.min;
      q.max = d.rect.max;
      q.color = color;
      if (raw->texture_id >= 0) {
        std::shared_ptr<Texture> t = Texture::find(raw->texture_id);
        q.texture = texture_id(r, t.get());
      } else {
        q.texture = texture_id(r, widget_texture(g, raw->texture));
      }
      // uv_rect counts up from the bottom of the picture; UiQuad's v starts at the top.
      const Vec4& u = raw->uv_rect;
      q.uv = {u.x, 1.0f - (u.y + u.w), u.x + u.z, 1.0f - u.y};
      frame.ui.emplace_back(q);
    }
  }
}

}  // namespace ks::render
