#include "game/front_end/AutoTypeText.h"

#include <nlohmann/json.hpp>

#include "engine/audio_source.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "game/Basic_Game_Temp/Game_Scripts/Main_Menu.h"

namespace ks {

void AutoTypeText::on_created() {
  if (Text* label = object().get_component<Text>()) {
    const int32_t n = Main_Menu::levelNum;
    label->set_text(n >= 0 && size_t(n) < Instructions.size() ? Instructions[size_t(n)] : std::string());
  }
  if (AudioSource* s = typing.get()) s->clip = Typing_Sound;
}

void AutoTypeText::on_start() {
  Text* label = object().get_component<Text>();
  if (!label) return;
  word = label->text;
  label->text.clear();
  start_sequence(type_text());
}

Sequence AutoTypeText::type_text() {
  if (IsSoundPlay)
    if (AudioSource* s = typing.get()) s->play();
  // Characters are appended byte by byte; a multi-byte letter shows once all its bytes are in.
  for (size_t i = 0; i < word.size(); ++i) {
    co_await wait(letterSpeed);
    if (Text* label = object().get_component<Text>()) label->text.push_back(word[i]);
  }
  if (AudioSource* s = typing.get()) s->pause();
}

void AutoTypeText::on_disabled() {
  if (Text* label = object().get_component<Text>()) label->text.clear();
}

void AutoTypeText::dump(nlohmann::json& entry) const {
  entry["word"] = word;
  entry["letterSpeed"] = letterSpeed;
}

}  // namespace ks
