#include "engine/assets.h"

#include <cstdlib>
#include <system_error>

#ifndef KS_SOURCE_DIR
#error "KS_SOURCE_DIR must name the source tree (the build sets it on ks_engine)"
#endif

namespace ks {

namespace {

std::filesystem::path executable_dir() {
  std::error_code ec;
  // Linux only, like the rest of the desktop build; an empty path means "unknown".
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

}  // namespace

std::filesystem::path assets_dir() {
  if (const char* env = std::getenv("KERBSIDE_ASSETS"); env != nullptr && *env != '\0') return env;
  const std::filesystem::path exe_dir = executable_dir();
  if (!exe_dir.empty()) {
    std::error_code ec;
    const std::filesystem::path beside = exe_dir / ".." / "assets";
    if (std::filesystem::is_directory(beside, ec)) return beside.lexically_normal();
    // An installed game: <prefix>/bin/kerbside and <prefix>/share/kerbside/assets.
    const std::filesystem::path installed = exe_dir / ".." / "share" / "kerbside" / "assets";
    if (std::filesystem::is_directory(installed, ec)) return installed.lexically_normal();
  }
  return std::filesystem::path(KS_SOURCE_DIR) / "assets";
}

}  // namespace ks
