#pragma once
// Where the game's data files live. Installed and build-tree runs find them beside the executable;
// tests and tools run from anywhere and fall back to the source tree.
#include <filesystem>

namespace ks {

/// The assets folder: $KERBSIDE_ASSETS if set, else <executable dir>/../assets if it exists, else the
/// source tree's assets folder. Looked up afresh on every call (cheap; not for per-frame use).
std::filesystem::path assets_dir();

}  // namespace ks
