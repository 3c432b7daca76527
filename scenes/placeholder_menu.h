#pragma once
namespace ks {
class Scene;
/// Build index 1, "Main_Menu", until the classic menu arrives: a level picker (see level_picker.h).
void build_placeholder_menu(Scene& s);
}  // namespace ks
