#pragma once
// Runtime permissions, as a phone's system offers them: a test whether the user granted a named
// permission, and a request for it. On the desktop the request is a small dialog in the window
// ("Allow" / "Don't allow", reachable by mouse, keys and controller); a headless run answers at once
// with the answer it was given. Each permission is asked once: the answer is kept in the data folder
// and a later request changes nothing. Main thread only.
#include <filesystem>
#include <string>
#include <string_view>

namespace ks::permissions {

enum class Answer { Unasked, Granted, Denied };

/// Whether the user has granted `name`.
bool has_user_authorized(std::string_view name);
/// Asks the user for `name` unless it was answered before or a dialog for it is open.
void request(std::string_view name);
Answer answer(std::string_view name);
/// Requests that reached the user (dialogs shown or headless answers taken).
int asked_count();

/// Where answers are kept (permissions.json in the data folder); read at once.
void set_store_file(const std::filesystem::path& file);
/// A headless run answers every request at once with this; a windowed run shows the dialog.
void set_headless_answer(bool allow);
void set_windowed(bool windowed);
/// Forgets every answer and setting (tests).
void reset();

}  // namespace ks::permissions
