// The key-frame morph of the ejection's models, which the drag chute uses too.
#pragma once
#include <cstdint>

struct _PAK_HEADER;

// For the first mesh of the first part of the nearest level of detail of each model, over the smallest of their
// three vertex counts: out = a + ((b - a) x weight) >> 8 in model space (weight 0 gives a, 256 gives b). Nothing
// happens when a model lacks that mesh.
void eject_MorphModel(_PAK_HEADER* out, _PAK_HEADER* a, _PAK_HEADER* b, int32_t weight);
