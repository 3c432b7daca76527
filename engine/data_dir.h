#pragma once
#include <filesystem>

namespace ks {

/// The player's data folder: $XDG_DATA_HOME/kerbside when that is set to an absolute path, else
/// $HOME/.local/share/kerbside; created when missing (a failure is logged, the path still returned).
std::filesystem::path default_data_dir();

}  // namespace ks
