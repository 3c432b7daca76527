#include "game/services/Ad_link.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/render_components.h"
#include "game/services/adscalling.h"
#include "platform/push_client.h"
#include "platform/web_picture.h"

namespace ks {

bool Ad_link::is_video_url(std::string_view url) {
  return url.ends_with(".mp4") || url.ends_with(".mov") || url.ends_with(".webm");
}

void Ad_link::on_start() {
  mediaUrl = adscalling::instance ? adscalling::instance->cross_promotion_image_video_link : std::string();
  start_sequence(load(mediaUrl));
  if (mediaUrl.empty()) hide(adImageObject);
}

Sequence Ad_link::load(std::string url) {
  co_await wait(0.5f);
  if (is_video_url(url)) {
    log_info("Detected Video URL");
    start_sequence(video());
  } else {
    log_info("Detected Image URL");
    start_sequence(picture(std::move(url)));
  }
}

Sequence Ad_link::picture(std::string url) {
  m_state = "downloading";
  auto request = download_picture(url);
  co_await wait_for(request);
  if (request->ok) {
    m_picture = request->texture;
    // A scene may keep the display switched off until there is a picture for it.
    if (RawImage* img = rawImage.get()) {
      img->texture_id = m_picture->id();
      img->set_enabled(true);
    }
    m_state = "picture shown";
  } else {
    log_error("Image load failed: " + clean_log_text(request->error));
    m_state = "picture failed";
  }
}

Sequence Ad_link::video() {
  VideoPlayer* player = videoPlayer.get();
  if (!player) {
    log_warning("Ad_link on '{}' has no video player: the video is not played", object().name());
    co_return;
  }
  player->source = VideoPlayer::Source::Url;
  player->url = mediaUrl;
  player->Prepare();
  m_state = "preparing video";
  for (;;) {
    player = videoPlayer.get();
    if (!player) co_return;
    if (player->isPrepared()) {
      player->Play();
      log_info("Video started playing.");
      m_state = "video playing";
      co_return;
    }
    if (player->phase() == VideoPlayer::Phase::Failed) {
      log_error("Video prepare failed: " + clean_log_text(player->error()));
      m_state = "video failed";
      co_return;
    }
    log_info("Preparing video...");
    co_await next_frame();
  }
}

void Ad_link::dump(nlohmann::json& entry) const {
  entry["mediaUrl"] = clean_log_text(mediaUrl);
  entry["state"] = m_state;
  if (m_picture) entry["picture"] = std::to_string(m_picture->width()) + "x" + std::to_string(m_picture->height());
}

}  // namespace ks
