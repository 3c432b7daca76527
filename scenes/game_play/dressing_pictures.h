#pragma once
// Small tiling pictures painted in code for the scene dressing, and the materials that show them. Each
// picture is painted once a run and shared by the scene builds that use it; nothing changes its pixels.
#include <memory>

#include "engine/math.h"
#include "engine/render_components.h"

namespace ks {

/// Ripples in soft bands that wrap seamlessly both ways.
std::shared_ptr<Texture> water_picture();
/// One amber arrow head per tile, pointing along the picture's first axis.
std::shared_ptr<Texture> chevron_picture();
/// A lit band of dot-matrix "letters", as a news ticker reads from afar.
std::shared_ptr<Texture> ticker_picture();
/// Diagonal colour bands of an advert around `tint`, seamless when they slide.
std::shared_ptr<Texture> poster_picture(Vec4 tint);
/// A white material showing `tex` repeated `tiles` times, glowing a little when `glow` is above 0.
std::shared_ptr<Material> pictured(std::shared_ptr<Texture> tex, Vec2 tiles, float glow = 0.0f);

}  // namespace ks
