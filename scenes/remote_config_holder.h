#pragma once
// The object that carries the remote-configuration handler and the advert switches.
//
// The splash builds its `Remote_Config` object with add_remote_config_components(obj, false): the
// handler starts on the object's first frame, and the splash enables the `adscalling` component
// (left disabled here) when its sequence says, which copies the handler's table then.
#include "game/services/FirebaseRemoteConfigHandler.h"

namespace ks {

class Engine;
class GameObject;

/// Adds a FirebaseRemoteConfigHandler holding the shipped table and an `adscalling` component,
/// enabled or left for the caller to enable.
FirebaseRemoteConfigHandler& add_remote_config_components(GameObject& o, bool switches_enabled);
/// Push messaging for the rest of the run: the game group's FirebaseMessagingManager and the
/// notification permission. Both start on the object's first frame; add them once per run.
void add_push_components(GameObject& o);
/// The holder a level opened with --level gets, as the splash would have left it: a root
/// "Remote_Config" kept across scenes, its switches copied at once from the shipped table and again
/// after the first fetch has been activated, with the game group's push-messaging manager and the
/// notification permission.
GameObject& create_switch_holder(Engine& e);

}  // namespace ks
