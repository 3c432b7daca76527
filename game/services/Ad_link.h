#pragma once
// The cross-promotion media: on its first frame it takes `cross_promotion_image_video_link` from the
// advert switches, hides `adImageObject` when that is empty, and 0.5 s later loads it. An address
// ending exactly in ".mp4", ".mov" or ".webm" (case matters) plays in `videoPlayer`; any other is
// downloaded as a picture into `rawImage` (an empty address too, whose request fails and is logged).
// The media is loaded once per instance; later remote updates do not reload it.
//
// Log lines: "Detected Video URL" / "Detected Image URL"; "Image load failed: REASON" (an error);
// "Preparing video..." each frame until the player is prepared, then "Video started playing.". A
// player whose preparation fails outright logs "Video prepare failed: REASON" once and stops asking.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/ui.h"
#include "game/scene_ref.h"
#include "platform/video_player.h"

namespace ks {

class Texture;

class Ad_link : public Component {
 public:
  std::string_view type_name() const override { return "Ad_link"; }

  Ref<RawImage> rawImage;
  Ref<VideoPlayer> videoPlayer;
  ObjRef adImageObject;
  std::string mediaUrl;

  /// Whether the address plays as a video (exact suffixes, in the order tested).
  static bool is_video_url(std::string_view url);

  void dump(nlohmann::json& entry) const override;

 protected:
  void on_start() override;

 private:
  Sequence load(std::string url);
  Sequence picture(std::string url);
  Sequence video();
  std::shared_ptr<Texture> m_picture;  // kept while shown: the image holds only its id
  std::string m_state = "waiting";
};

}  // namespace ks
