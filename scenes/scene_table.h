#pragma once
// The build table: every scene of the game by name and build index.
namespace ks {

class Engine;

/// Which front end a run plays. Each has its own splash at build index 0 and menu at 1; the second
/// one's driving course is 2 and its parking course 3. They share the saved store, no scene.
enum class Generation { Classic, Second };

/// Registers every scene of the generation in build-index order.
void register_scenes(Engine& e, Generation g = Generation::Classic);

}  // namespace ks
