#pragma once
// From the engine's presentation state to a FrameData: the main camera, the sun and lights, every live
// mesh renderer's parts, the particles, the sky and fog of RenderSettings, and the UI canvases. Textures
// reach the renderer here, on first use and after each change. The extractor keeps no per-frame
// allocations once the frame's vectors have grown.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "render/frame.h"

namespace ks {
class Engine;
class Texture;
}  // namespace ks

namespace ks::render {

class SceneExtractor {
 public:
  /// Clears frame and fills it for a width x height target. The UI comes from the engine's canvases
  /// (pass null to leave the UI out).
  void extract(Renderer& renderer, const Engine* engine, int width, int height, FrameData& frame);

  /// The renderer's id for a texture, uploading it when it is new or changed; -1 for none.
  int texture_id(Renderer& renderer, const Texture* texture);

 private:
  void extract_ui(Renderer& renderer, const Engine& engine, int width, int height, FrameData& frame);
};

}  // namespace ks::render
