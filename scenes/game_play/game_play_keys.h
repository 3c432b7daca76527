#pragma once
// The keys and controller buttons of the classic gameplay screen: each on-screen button gets the key
// of its action (see engine/key_bindings.h), Escape pauses in the level and is each panel's back
// button, and the screen's own canvas leaves the arrows to driving.
namespace ks {

class GameObject;

/// Adds the shortcuts to the screen built by build_game_play_ui (`canvas` is its "Canvas").
void add_game_play_keys(GameObject& canvas);

}  // namespace ks
