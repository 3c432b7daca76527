#include "app/app.h"

namespace ks {
int run_app(int, char**) { return 0; }
}  // namespace ks
