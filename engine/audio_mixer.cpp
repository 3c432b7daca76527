#include "engine/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace ks {

namespace {

// Room for a busy frame's commands before the main thread's queue has to grow.
constexpr size_t kQueueReserve = 1024;

// Number 7 packs to 15 when sounding and 14 when silent. Sharing one atomic means a reader cannot
// pair a new number with an old bit.
uint64_t status_word(uint64_t seq, bool sounding) { return (seq << 1) | (sounding ? 1u : 0u); }

}  // namespace

AudioMixer::AudioMixer() : m_main(kMaxSources), m_slots(kMaxSources), m_status(new std::atomic<uint64_t>[kMaxSources]) {
  m_free.reserve(kMaxSources);
  for (int i = kMaxSources - 1; i >= 0; --i) m_free.push_back(uint32_t(i));
  m_pending.reserve(kQueueReserve);
  m_work.reserve(kQueueReserve);
  for (int i = 0; i < kMaxSources; ++i) m_status[size_t(i)].store(0, std::memory_order_relaxed);
}

AudioMixer::~AudioMixer() = default;

// ---- main thread -------------------------------------------------------------------------------

bool AudioMixer::check(SourceId id) const {
  // The index test must come first: a default id holds UINT32_MAX and would read past m_main.
  return id.index < uint32_t(kMaxSources) && m_main[id.index].used && m_main[id.index].generation == id.generation;
}

void AudioMixer::push(Op op, uint32_t slot, const AudioClip* clip, float value, bool flag) {
  // Numbers start at 1, leaving 0 to mean "never". Callers read m_seq right after push() to learn
  // their command's number.
  const Command c{op, flag, slot, clip, value, ++m_seq};
  std::lock_guard lock(m_queue_mutex);
  m_pending.push_back(c);
}

SourceId AudioMixer::add_source() {
  if (m_free.empty()) {
    log_warning("audio: all {} sound sources are in use; this one stays silent", kMaxSources);
    return {};
  }
  const uint32_t index = m_free.back();
  m_free.pop_back();
  MainSlot& m = m_main[index];
  m.used = true;
  m.paused = false;
  // A reused slot must forget its former owner: with start_seq at 0, is_playing() is false
  // whatever the status word still holds.
  m.start_seq = 0;
  m.stop_seq = 0;
  push(Op::Add, index);
  return {index, m.generation};
}

void AudioMixer::remove_source(SourceId id) {
  if (!check(id)) return;
  MainSlot& m = m_main[id.index];
  push(Op::Remove, id.index);
  m.used = false;
  // Makes every id handed out for the old source stale. The slot can be reused at once, since its
  // Remove is queued ahead of any new Add.
  ++m.generation;
  m_free.push_back(id.index);
}

void AudioMixer::play(SourceId id, const AudioClip* clip, bool loop) {
  if (!check(id)) return;
  MainSlot& m = m_main[id.index];
  m.paused = false;
  if (clip != nullptr) clip->ready();  // read before the audio thread can see it
  push(Op::Play, id.index, clip, 0.0f, loop);
  if (clip != nullptr && clip->frames() > 0) m.start_seq = m_seq;
}

void AudioMixer::play_one_shot(SourceId id, const AudioClip* clip, float volume_scale) {
  if (!check(id) || clip == nullptr || !clip->ready() || clip->frames() == 0) return;
  push(Op::OneShot, id.index, clip, std::max(0.0f, volume_scale));
  m_main[id.index].start_seq = m_seq;
}

void AudioMixer::stop(SourceId id) {
  if (!check(id)) return;
  push(Op::Stop, id.index);
  m_main[id.index].stop_seq = m_seq;
}

void AudioMixer::pause(SourceId id) {
  if (!check(id)) return;
  push(Op::Pause, id.index);
  m_main[id.index].paused = true;
}

void AudioMixer::unpause(SourceId id) {
  if (!check(id)) return;
  push(Op::Unpause, id.index);
  m_main[id.index].paused = false;
}

void AudioMixer::set_volume(SourceId id, float volume) {
  if (!check(id)) return;
  push(Op::Volume, id.index, nullptr, std::clamp(volume, 0.0f, 1.0f));
}

void AudioMixer::set_loop(SourceId id, bool loop) {
  if (!check(id)) return;
  push(Op::Loop, id.index, nullptr, 0.0f, loop);
}

void AudioMixer::set_pitch(SourceId id, float pitch) {
  if (!check(id)) return;
  const float p = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
  push(Op::Pitch, id.index, nullptr, p);
}

bool AudioMixer::is_playing(SourceId id) const {
  if (!check(id)) return false;
  const MainSlot& m = m_main[id.index];
  // Settled without the audio thread: start 5 with stop 8 is false at once, and a later play
  // numbered 9 lifts that.
  if (m.paused || m.start_seq == 0 || m.stop_seq > m.start_seq) return false;
  const uint64_t status = m_status[id.index].load(std::memory_order_acquire);
  // With start 7 and published number 6 the answer is true; from 7 on, the sounding bit decides.
  if ((status >> 1) < m.start_seq) return true;  // the audio thread has not seen the start yet
  return (status & 1u) != 0;
}

void AudioMixer::set_listener_volume(float volume) {
  m_listener_volume.store(std::max(0.0f, volume), std::memory_order_relaxed);
}

void AudioMixer::set_paused(bool paused) { m_paused.store(paused, std::memory_order_relaxed); }

// ---- audio thread ------------------------------------------------------------------------------

int AudioMixer::free_voice() {
  for (int v = 0; v < kMaxVoices; ++v)
    if (!m_voices[size_t(v)].active) return v;
  return -1;
}

// Keeps the owning slot's count and main_voice in step with the voice array. Inactive voices are
// skipped, so a voice is not counted down twice.
void AudioMixer::stop_voice(int v) {
  Voice& voice = m_voices[size_t(v)];
  if (!voice.active) return;
  Slot& s = m_slots[voice.slot];
  if (voice.main) s.main_voice = -1;
  --s.voices;
  voice = Voice{};
}

void AudioMixer::apply(const Command& c) {
  Slot& s = m_slots[c.slot];
  auto stop_all = [&] {
    if (s.voices == 0) return;
    for (int v = 0; v < kMaxVoices; ++v)
      if (m_voices[size_t(v)].active && m_voices[size_t(v)].slot == c.slot) stop_voice(v);
  };
  switch (c.op) {
    case Op::Add:
      stop_all();
      s = Slot{};
      s.used = true;
      m_slots_end = std::max(m_slots_end, c.slot + 1);
      break;
    case Op::Remove:
      stop_all();
      s = Slot{};
      m_status[c.slot].store(status_word(c.seq, false), std::memory_order_release);
      break;
    case Op::Play: {
      s.paused = false;
      s.loop = c.flag;
      if (c.clip == nullptr || c.clip->samples.empty()) {
        if (s.main_voice >= 0) stop_voice(s.main_voice);
        break;
      }
      int v = s.main_voice;
      if (v < 0) {
        v = free_voice();
        if (v < 0) {
          // Music and loops matter more than one more effect: take the voice of a one-shot.
          for (int i = 0; i < kMaxVoices && v < 0; ++i)
            if (!m_voices[size_t(i)].main) v = i;
          if (v < 0) {
            m_dropped.fetch_add(1, std::memory_order_relaxed);
            break;
          }
          stop_voice(v);
        }
        m_voices[size_t(v)] = Voice{nullptr, c.slot, 0, 0.0f, 1.0f, true, true};
        s.main_voice = v;
        ++s.voices;
      }
      Voice& voice = m_voices[size_t(v)];
      voice.clip = c.clip;
      voice.pos = 0;
      voice.frac = 0.0f;
      break;
    }
    case Op::OneShot: {
      const int v = free_voice();
      if (v < 0) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        break;
      }
      m_voices[size_t(v)] = Voice{c.clip, c.slot, 0, 0.0f, c.value, false, true};
      ++s.voices;
      break;
    }
    case Op::Stop: stop_all(); break;
    case Op::Pause: s.paused = true; break;
    case Op::Unpause: s.paused = false; break;
    case Op::Volume: s.volume = c.value; break;
    case Op::Loop: s.loop = c.flag; break;
    case Op::Pitch: s.pitch = c.value; break;
  }
}

// Off the recorded rate: linear interpolation between neighbouring samples, the neighbour past a
// looping clip's end taken from its start so the seam stays smooth.
void AudioMixer::advance_pitched(Voice& v, const Slot& s, float* out, int frames) {
  // Stored samples count steps; the step is a power of two, so scaling the gain rather than each
  // sample gives the same floats.
  const float gain = s.volume * v.scale * m_listener_volume.load(std::memory_order_relaxed) * kSampleStep;
  const std::vector<int16_t>& src = v.clip->samples;
  const int length = int(src.size());
  const bool wraps = v.main && s.loop;
  const float step = s.pitch;
  if (out == nullptr) {
    // Nothing to hear (the null device): only where the voice has got to, in one step rather than
    // one sample at a time. A source's position is all that is kept of it.
    const double moved = double(v.frac) + double(step) * double(frames);
    const double whole = std::floor(moved);
    v.frac = float(moved - whole);
    const long long at = (long long)v.pos + (long long)whole;
    if (at >= length) {
      if (!wraps || length <= 0) {
        stop_voice(int(&v - m_voices.data()));
        return;
      }
      v.pos = int(at % length);
    } else {
      v.pos = int(at);
    }
    return;
  }
  for (int i = 0; i < frames; ++i) {
    if (out != nullptr) {
      const int next = v.pos + 1 < length ? v.pos + 1 : (wraps ? 0 : v.pos);
      const float a = float(src[size_t(v.pos)]);
      const float x = (a + (float(src[size_t(next)]) - a) * v.frac) * gain;
      out[2 * size_t(i)] += x;
      out[2 * size_t(i) + 1] += x;
    }
    v.frac += step;
    const int whole = int(v.frac);
    v.frac -= float(whole);
    v.pos += whole;
    if (v.pos >= length) {
      if (!wraps) {
        stop_voice(int(&v - m_voices.data()));
        return;
      }
      v.pos %= length;
    }
  }
}

void AudioMixer::advance(Voice& v, const Slot& s, float* out, int frames) {
  if (s.pitch != 1.0f) {
    advance_pitched(v, s, out, frames);
    return;
  }
  const float gain = s.volume * v.scale * m_listener_volume.load(std::memory_order_relaxed) * kSampleStep;
  const std::vector<int16_t>& src = v.clip->samples;
  const int length = int(src.size());
  int done = 0;
  while (done < frames) {
    const int n = std::min(frames - done, length - v.pos);
    if (out != nullptr) {
      float* o = out + 2 * size_t(done);
      const int16_t* in = src.data() + v.pos;
      for (int i = 0; i < n; ++i) {
        const float x = float(in[i]) * gain;
        o[2 * i] += x;
        o[2 * i + 1] += x;
      }
    }
    v.pos += n;
    done += n;
    if (v.pos >= length) {
      if (!(v.main && s.loop)) {
        stop_voice(int(&v - m_voices.data()));
        return;
      }
      v.pos = 0;
    }
  }
}

void AudioMixer::mix(float* out_stereo, int frames) {
  {
    std::lock_guard lock(m_queue_mutex);
    m_pending.swap(m_work);
  }
  for (const Command& c : m_work) {
    apply(c);
    m_applied_seq = c.seq;
  }
  m_work.clear();

  if (out_stereo != nullptr) std::fill(out_stereo, out_stereo + 2 * size_t(std::max(frames, 0)), 0.0f);
  int active = 0;
  if (frames > 0 && !m_paused.load(std::memory_order_relaxed)) {
    for (Voice& v : m_voices) {
      if (!v.active) continue;
      const Slot& s = m_slots[v.slot];
      if (!s.paused) advance(v, s, out_stereo, frames);
      active += v.active ? 1 : 0;
    }
  } else {
    for (const Voice& v : m_voices) active += v.active ? 1 : 0;
  }
  if (out_stereo != nullptr)
    for (size_t i = 0; i < 2 * size_t(std::max(frames, 0)); ++i) out_stereo[i] = std::clamp(out_stereo[i], -1.0f, 1.0f);

  // Sources take the lowest free slots: the slots past the highest one added never need a word.
  for (uint32_t i = 0; i < m_slots_end; ++i)
    if (m_slots[i].used)
      m_status[i].store(status_word(m_applied_seq, m_slots[i].voices > 0), std::memory_order_release);
  m_active_voices.store(active, std::memory_order_relaxed);
}

}  // namespace ks
