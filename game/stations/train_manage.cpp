/*
 * Turns four named operations into writes of the "ON" flag on two gate animators: true opens,
 * false closes.
 */
#include "game/stations/train_manage.h"

namespace ks {
namespace {

void set_gate(const Ref<Animator>& gate, bool open) {
  // A gate with no animator is skipped without effect.
  if (Animator* a = gate.get()) a->set_bool("ON", open);
}

}  // namespace

train_manage::train_manage() {
  // Callers find these by name, so the strings must stay as they are.
  register_op("Gate1_opn", [this] { Gate1_opn(); });
  register_op("Gate1_CLOSE", [this] { Gate1_CLOSE(); });
  register_op("Gate2_opn", [this] { Gate2_opn(); });
  register_op("Gate2_CLOSE", [this] { Gate2_CLOSE(); });
}

void train_manage::Gate1_opn() { set_gate(GATEanimator1, true); }
void train_manage::Gate1_CLOSE() { set_gate(GATEanimator1, false); }
void train_manage::Gate2_opn() { set_gate(GATEanimator2, true); }
void train_manage::Gate2_CLOSE() { set_gate(GATEanimator2, false); }

}  // namespace ks
