#pragma once
// The build table: every scene of the game by name and build index.
namespace ks {

class Engine;

/// Registers every scene in build-index order.
void register_scenes(Engine& e);

}  // namespace ks
