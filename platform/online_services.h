#pragma once
// The online-services core: what the remote configuration and push messaging need before they can
// start. The check is asynchronous like the services it guards; its status is "available" or names
// what is missing ("missing: libcurl with https", "missing: the shipped remote template").
#include <memory>
#include <string>

#include "engine/sequence.h"

namespace ks {

struct DependencyStatus {
  bool available = false;
  std::string name;  ///< "available", or what is missing
};

class DependencyCheck : public AsyncOperation {
 public:
  DependencyStatus status;
};

/// Starts the check; the result is there at the start of the next frame.
std::shared_ptr<DependencyCheck> check_online_dependencies();
/// Makes every later check report `what` as missing (tests); empty text checks for real again.
void set_missing_dependency(std::string what);

}  // namespace ks
