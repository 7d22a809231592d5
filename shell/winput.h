// The window's own key table, typed characters and mouse position.
#pragma once
#include <cstdint>

void winput_ClearKeyTable();
void winput_OnKeyDown(uint32_t vk, uint32_t key_data);
void winput_OnKeyUp(uint32_t vk, uint32_t key_data);
void winput_OnChar(uint32_t character);
void winput_OnMouseMessage(uint32_t mask, intptr_t data, uint32_t message, int32_t client);
