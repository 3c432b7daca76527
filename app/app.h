#pragma once
// The kerbside executable: options, then a windowed or headless run of the game.

namespace ks {

/// Parses the command line and runs the game; returns the process exit status.
int run_app(int argc, char** argv);

}  // namespace ks
