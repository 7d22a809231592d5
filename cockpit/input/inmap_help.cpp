// The key help's rows: the loaded map's bindings of the current keyboard and joystick types with their texts.
#include "cockpit/input/inmap.h"

namespace {

bool shown(const _INMAP_INPUT* b) {
  return (b->kind == INMAP_KEYBOARD && b->type == inmap_KeyboardType()) ||
         (b->kind == INMAP_JOYSTICK && b->type == inmap_JoystickType());
}

}  // namespace

int32_t inmap_HelpRowCount() {
  int32_t n = 0;
  for (const _INMAP_INPUT* b = inmap_Current ? inmap_Current->first_input : nullptr; b; b = b->next) n += shown(b);
  return n;
}

bool inmap_HelpRow(int32_t i, char* input_text, int32_t input_size, char* action_text, int32_t action_size) {
  if (i < 0) return false;
  for (const _INMAP_INPUT* b = inmap_Current ? inmap_Current->first_input : nullptr; b; b = b->next) {
    if (!shown(b)) continue;
    if (i-- == 0) return inmap_BindingText(b, input_text, input_size, action_text, action_size) == 0;
  }
  return false;
}
