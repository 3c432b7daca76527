#pragma once
// The video player stand-in: it plays from an address the way the game asks a player to (source,
// prepare, prepared, play) without decoding pictures. Preparing reads the start of the address on
// the media worker and checks that it is a video container the player knows (MP4 / QuickTime, WebM);
// the result arrives at the start of a later frame. A preparation that fails leaves the player not
// prepared, with the reason in error().
#include <memory>
#include <string>

#include "engine/component.h"

namespace ks {

class VideoPlayer : public Component {
 public:
  enum class Source { Clip, Url };
  enum class Phase { Idle, Preparing, Prepared, Playing, Failed };
  std::string_view type_name() const override { return "VideoPlayer"; }

  Source source = Source::Clip;
  std::string url;

  /// Starts preparing from `url` (only with Source::Url); a preparation already going on is left.
  void Prepare();
  bool isPrepared() const { return m_phase == Phase::Prepared || m_phase == Phase::Playing; }
  /// Plays once prepared; before that it remembers to (as players do) and plays when ready.
  void Play();
  bool isPlaying() const { return m_phase == Phase::Playing; }
  Phase phase() const { return m_phase; }
  const std::string& error() const { return m_error; }
  /// What the start of a file says it is: "mp4", "mov", "webm", or empty.
  static std::string container_of(std::string_view head);

  void dump(nlohmann::json& entry) const override;

 private:
  Phase m_phase = Phase::Idle;
  bool m_play_when_ready = false;
  std::string m_error;
  std::string m_container;
  // Shared with the media worker's answer: it finds out whether the player is still there.
  std::shared_ptr<VideoPlayer*> m_alive = std::make_shared<VideoPlayer*>(this);

 public:
  ~VideoPlayer() override;
};

}  // namespace ks
