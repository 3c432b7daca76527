#pragma once
// What the gameplay screen types out at the start of each classic level, indexed by level number
// (the numbers with no level have empty text). Scene content, kept beside the level file.
#include <string>
#include <vector>

namespace ks {

const std::vector<std::string>& classic_level_instructions();

}  // namespace ks
