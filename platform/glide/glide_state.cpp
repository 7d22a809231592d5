// The 3-D runtime's pipeline settings and primitives: depth, fog, combine, blend and alpha
// settings, hints, and the triangles, lines and points, recorded as they are asked for.
#include "platform/glide/glide_internal.h"

extern "C" {

// Turns pipeline settings and primitives into trace lines and nothing more: no value is checked or
// kept, so no call here affects a later one or the window's buffers. Settings hand their arguments
// straight to glide_Trace, while primitives first turn each vertex into text with
// glide_FormatVertex. Without an open trace file every call does nothing.
void grHints(int32_t type, uint32_t mask) { glide_Trace("grHints(%d, 0x%X)", type, mask); }
void grDepthBufferMode(int32_t mode) { glide_Trace("grDepthBufferMode(%d)", mode); }
void grDepthBufferFunction(int32_t function) { glide_Trace("grDepthBufferFunction(%d)", function); }
void grDepthMask(FxBool on) { glide_Trace("grDepthMask(%d)", on); }
void grDepthBiasLevel(int16_t level) { glide_Trace("grDepthBiasLevel(%d)", level); }
void grFogColorValue(GrColor colour) { glide_Trace("grFogColorValue(0x%08X)", colour); }
void grFogMode(int32_t mode) { glide_Trace("grFogMode(%d)", mode); }

void grColorCombine(int32_t function, int32_t factor, int32_t local, int32_t other, FxBool invert) {
  glide_Trace("grColorCombine(%d, %d, %d, %d, %d)", function, factor, local, other, invert);
}

void grAlphaCombine(int32_t function, int32_t factor, int32_t local, int32_t other, FxBool invert) {
  glide_Trace("grAlphaCombine(%d, %d, %d, %d, %d)", function, factor, local, other, invert);
}

void grConstantColorValue(GrColor colour) { glide_Trace("grConstantColorValue(0x%08X)", colour); }

void grAlphaBlendFunction(int32_t rgb_src, int32_t rgb_dst, int32_t alpha_src, int32_t alpha_dst) {
  glide_Trace("grAlphaBlendFunction(%d, %d, %d, %d)", rgb_src, rgb_dst, alpha_src, alpha_dst);
}

void grAlphaTestFunction(int32_t function) { glide_Trace("grAlphaTestFunction(%d)", function); }
void grAlphaTestReferenceValue(GrAlpha value) { glide_Trace("grAlphaTestReferenceValue(%u)", value); }
void guAlphaSource(int32_t mode) { glide_Trace("guAlphaSource(%d)", mode); }

void guDrawTriangleWithClip(const GrVertex* a, const GrVertex* b, const GrVertex* c) {
  // Without a trace file glide_Trace would drop the line anyway; leaving here spares the
  // formatting of 39 floats, 13 a vertex.
  if (!glide_Tracing()) return;
  // Each text is cut at 319 characters, so three of them with the name and punctuation take at
  // most 985, within the 1023 that glide_Trace keeps of a line.
  char va[320], vb[320], vc[320];
  glide_FormatVertex(a, va, sizeof(va));
  glide_FormatVertex(b, vb, sizeof(vb));
  glide_FormatVertex(c, vc, sizeof(vc));
  glide_Trace("guDrawTriangleWithClip(%s, %s, %s)", va, vb, vc);
}

void grDrawLine(const GrVertex* a, const GrVertex* b) {
  if (!glide_Tracing()) return;
  char va[320], vb[320];
  // A null vertex is not refused: it is written as {null}.
  glide_FormatVertex(a, va, sizeof(va));
  glide_FormatVertex(b, vb, sizeof(vb));
  glide_Trace("grDrawLine(%s, %s)", va, vb);
}

// A runtime built without this entry shows how the plug-in meets an incomplete runtime.
#ifndef GLIDE_WITHOUT_DRAW_POINT
void grDrawPoint(const GrVertex* a) {
  if (!glide_Tracing()) return;
  char va[320];
  glide_FormatVertex(a, va, sizeof(va));
  glide_Trace("grDrawPoint(%s)", va);
}
#endif

}  // extern "C"
