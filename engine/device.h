#pragma once
// The device and the application: platform, memory, screen, frame pacing, vibration, network
// reachability, quitting and opening web addresses.
//
// The window (or a test) tells this module what it knows through the setters; the game only reads.
// Everything runs on the main thread.
#include <functional>
#include <string>
#include <string_view>

#include "engine/engine.h"

namespace ks::device {

/// The platform the game runs as (`--platform mobile` makes it Mobile).
Platform platform();

/// Total memory of the machine in megabytes (MemTotal of /proc/meminfo), or the value set for tests.
int memory_mb();
/// MemTotal of a /proc/meminfo text in megabytes; 0 when it is not there.
int parse_meminfo_mb(std::string_view meminfo);
/// Pretends the machine has this much memory; a value <= 0 reads the machine again.
void set_memory_mb(int mb);

/// Refresh rate of the current screen mode in hertz: 60 unless the window says otherwise.
int screen_refresh_rate();
void set_screen_refresh_rate(int hz);

/// Frame pacing asked by the game (the window honours these Engine fields).
void set_target_frame_rate(int fps);
int target_frame_rate();
void set_vsync_count(int count);
int vsync_count();
/// Keeps the screen from dimming while the game runs.
void set_never_sleep(bool on);
bool never_sleep();

/// Whether the device can vibrate: a phone can; on the desktop, when a controller that can rumble is
/// connected (the window reports it with set_vibration_supported).
bool vibration_supported();
void set_vibration_supported(bool on);
/// One short vibration: logged as "vibrate", and felt through the rumble hook when there is one.
void vibrate();
/// A rumble of a strength (0..1) for a time: what a knock felt through the wheel is. Not logged
/// (a bumpy drive would fill the log); felt through the hook, and counted.
void rumble(float strength, float seconds);
/// The rumbles asked for since the start, and the last one's strength (for tests and the dump).
int rumble_count();
float last_rumble_strength();
/// What makes a vibration felt (the window sets one that rumbles the controller).
void set_rumble_hook(std::function<void()> hook);
/// The same for rumbles of a strength and length; without one they fall back to the plain hook.
void set_strength_rumble_hook(std::function<void(float strength, float seconds)> hook);

/// Whether the network can be reached (reachable unless the window or a test says otherwise).
bool internet_reachable();
void set_internet_reachable(bool on);

/// Asks the application to quit at the end of this frame.
void quit();

/// An address the system browser may be given: http or https, a host, and no spaces or control
/// characters anywhere.
bool is_openable_url(std::string_view url);
/// Opens an http or https address with the system opener (xdg-open, started directly, never through a
/// shell); false, with a log line, when the address is refused or the opener cannot be started.
bool open_url(std::string_view url);
/// Replaces the system opener (tests capture the address instead); an empty function restores it.
void set_url_opener(std::function<bool(const std::string& url)> opener);

/// Back to the defaults (tests).
void reset();

}  // namespace ks::device
