#include <cstdio>

#include "app/headless.h"

namespace ks {

int run_windowed(Engine& e, const RunSetup& setup, Scenario& scenario) {
  // The window arrives with the renderer; until then a plain run plays headless for its limits.
  std::fprintf(stderr, "kerbside: no window yet, running headless\n");
  return run_headless(e, setup, scenario);
}

}  // namespace ks
