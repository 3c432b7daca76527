#include "platform/video_player.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/main_thread.h"
#include "platform/http_fetch.h"
#include "platform/media_worker.h"

namespace ks {
namespace {
constexpr size_t kProbeBytes = 64 * 1024;

const char* phase_name(VideoPlayer::Phase p) {
  switch (p) {
    case VideoPlayer::Phase::Idle: return "idle";
    case VideoPlayer::Phase::Preparing: return "preparing";
    case VideoPlayer::Phase::Prepared: return "prepared";
    case VideoPlayer::Phase::Playing: return "playing";
    case VideoPlayer::Phase::Failed: return "failed";
  }
  return "?";
}
}  // namespace

VideoPlayer::~VideoPlayer() { *m_alive = nullptr; }

std::string VideoPlayer::container_of(std::string_view head) {
  if (head.size() >= 4 && static_cast<unsigned char>(head[0]) == 0x1a && static_cast<unsigned char>(head[1]) == 0x45 &&
      static_cast<unsigned char>(head[2]) == 0xdf && static_cast<unsigned char>(head[3]) == 0xa3)
    return "webm";
  if (head.size() >= 12 && head.substr(4, 4) == "ftyp") return head.substr(8, 2) == "qt" ? "mov" : "mp4";
  if (head.size() >= 8 && (head.substr(4, 4) == "moov" || head.substr(4, 4) == "mdat" || head.substr(4, 4) == "wide"))
    return "mov";
  return {};
}

void VideoPlayer::Prepare() {
  if (m_phase == Phase::Preparing || isPrepared()) return;
  if (source != Source::Url) {
    m_phase = Phase::Failed;
    m_error = "no clip: the player plays from an address only";
    return;
  }
  m_phase = Phase::Preparing;
  m_error.clear();
  Worker& w = media_worker();
  w.post([alive = m_alive, url = url, cancel = &w.stopping()] {
    http::Limits limits;
    limits.max_bytes = kProbeBytes;
    limits.stop_at_limit = true;
    http::Result r = url.empty() ? http::Result{false, 0, {}, "no address to play"} : http::get(url, limits, cancel);
    std::string container = r.ok ? container_of(r.body) : std::string();
    post_to_main_thread([alive, r = std::move(r), container] {
      VideoPlayer* p = *alive;
      if (!p || p->m_phase != Phase::Preparing) return;
      if (!r.ok || container.empty()) {
        p->m_phase = Phase::Failed;
        p->m_error = r.ok ? "not a video the player knows" : r.error;
        log_warning("video: cannot prepare {}: {}", http::loggable(p->url), p->m_error);
        return;
      }
      p->m_container = container;
      p->m_phase = p->m_play_when_ready ? Phase::Playing : Phase::Prepared;
    });
  });
}

void VideoPlayer::Play() {
  if (m_phase == Phase::Prepared)
    m_phase = Phase::Playing;
  else if (m_phase != Phase::Playing) {
    m_play_when_ready = true;
    Prepare();
  }
}

void VideoPlayer::dump(nlohmann::json& entry) const {
  entry["source"] = source == Source::Url ? "url" : "clip";
  entry["url"] = http::loggable(url);
  entry["phase"] = phase_name(m_phase);
  if (!m_container.empty()) entry["container"] = m_container;
  if (!m_error.empty()) entry["error"] = m_error;
}

}  // namespace ks
