// Headless drawing: the frame is planned exactly as the GL renderer plans it, so draw-call counts and
// culling match, but nothing is rasterised and texts are not laid out.
#include <unordered_map>

#include "render/frame_plan.h"
#include "render/image.h"

namespace ks::render {

namespace {

class NullRenderer final : public Renderer {
 public:
  void draw(const FrameData& frame, int width, int height) override {
    m_draw_calls = 0;
    if (width <= 0 || height <= 0) return;
    m_plan.build(frame, width, height, m_alpha, nullptr);
    m_draw_calls = m_plan.draw_calls();
  }

  int load_texture(const std::string& path) override {
    auto it = m_by_path.find(path);
    if (it != m_by_path.end()) return it->second;
    int id = -1;
    // Only the size is read: headless runs must not pay for decoding pictures nobody sees.
    int w = 0, h = 0;
    if (image_size(path, w, h)) id = add(w, h);
    m_by_path.emplace(path, id);
    return id;
  }

  int texture_rgba(int width, int height, const uint8_t* rgba) override {
    return (width > 0 && height > 0 && rgba) ? add(width, height) : -1;
  }

  void update_texture(int id, int width, int height, const uint8_t*) override {
    if (id >= 0 && static_cast<size_t>(id) < m_sizes.size()) m_sizes[static_cast<size_t>(id)] = {width, height};
  }

  glm::ivec2 texture_size(int id) const override {
    return (id >= 0 && static_cast<size_t>(id) < m_sizes.size()) ? m_sizes[static_cast<size_t>(id)] : glm::ivec2(0);
  }

  int draw_calls() const override { return m_draw_calls; }
  bool draws_pixels() const override { return false; }

 private:
  int add(int w, int h) {
    m_sizes.push_back({w, h});
    m_alpha.push_back(0);
    return static_cast<int>(m_sizes.size() - 1);
  }

  FramePlan m_plan;
  std::vector<glm::ivec2> m_sizes;
  std::vector<uint8_t> m_alpha;
  std::unordered_map<std::string, int> m_by_path;
  int m_draw_calls = 0;
};

}  // namespace

std::unique_ptr<Renderer> make_null_renderer() { return std::make_unique<NullRenderer>(); }

}  // namespace ks::render
