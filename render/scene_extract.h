#pragma once
// From the engine's presentation state to a FrameData: the main camera, the sun and lights, every live
// mesh renderer's parts, the particles, the sky and fog of RenderSettings, and the UI canvases. Textures
// reach the renderer here, on first use and after each change. The extractor keeps no per-frame
// allocations once the frame's vectors have grown.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui.h"
#include "render/frame.h"

namespace ks {
class Engine;
class Texture;
}  // namespace ks

namespace ks::render {

class SceneExtractor {
 public:
  /// Clears frame and fills it for a width x height target. The UI comes from the engine's canvases,
  /// laid out for the engine's screen size (pass a null engine to leave the UI out).
  void extract(Renderer& renderer, const Engine* engine, int width, int height, FrameData& frame);

  /// The renderer's id for a texture, uploading it when it is new or changed; -1 for none.
  int texture_id(Renderer& renderer, const Texture* texture);

 private:
  void extract_ui(Renderer& renderer, FrameData& frame);
  /// The texture of a picture file named by a widget, remembered per widget so a steady UI does no
  /// path lookups.
  const Texture* widget_texture(const Graphic* widget, const std::string& path);

  struct WidgetPicture {
    std::string path;
    std::shared_ptr<Texture> texture;
  };
  std::unordered_map<const Graphic*, WidgetPicture> m_pictures;
  std::vector<UiDrawEntry> m_ui;
};

}  // namespace ks::render
