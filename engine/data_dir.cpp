#include "engine/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "engine/log.h"

namespace ks {
namespace {

// An unset or empty variable counts as absent; so does a relative one, which the XDG rules say to
// ignore (it would move the player's progress with the working directory).
const char* absolute_env(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? v : nullptr;
}

std::filesystem::path home_dir() {
  if (const char* home = absolute_env("HOME")) return home;
  // A session without HOME (a service, a stripped environment) still has a password entry.
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) return found->pw_dir;
  return std::filesystem::temp_directory_path();
}

}  // namespace

std::filesystem::path default_data_dir() {
  std::filesystem::path dir;
  if (const char* xdg = absolute_env("XDG_DATA_HOME")) {
    dir = std::filesystem::path(xdg) / "kerbside";
  } else {
    dir = home_dir() / ".local" / "share" / "kerbside";
  }
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) log_error("data folder {} cannot be created ({}); saving will fail", dir.string(), ec.message());
  return dir;
}

}  // namespace ks
