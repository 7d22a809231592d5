// The renderer plug-in's render-state cache: the eight fields sent to the runtime only when
// they change, and all of them at the first flush after a swap or a mode set.
#include "plugins/glide/hwg_internal.h"

namespace {

// Brings the runtime's render state up to what the drawing code wants, sending as few calls as it
// can. hwg_Flush compares the wanted record with the sent one field by field, and the helpers
// before it turn a field's number into runtime calls. A number that a helper does not know sends
// nothing, yet the flush still records it as sent, so it is not tried again. The flush acts only
// once the runtime is bound.
void send_blend(const HwgEntries& gr, int32_t blend) {
  switch (blend) {
    case 1: gr.grAlphaBlendFunction(GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ONE, GR_BLEND_ZERO); break;
    case 2:
      // Ordinary transparency. Both alpha factors are zero, so the alpha written is 0; the other
      // four cases keep the source's alpha with ONE, ZERO.
      gr.grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE_MINUS_SRC_ALPHA, GR_BLEND_ZERO, GR_BLEND_ZERO);
      break;
    case 3: gr.grAlphaBlendFunction(GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO); break;
    // The source's own colour is dropped and the destination is scaled by the source's alpha:
    // alpha 0 gives black, full alpha leaves the pixel as it was.
    case 4: gr.grAlphaBlendFunction(GR_BLEND_ZERO, GR_BLEND_SRC_ALPHA, GR_BLEND_ONE, GR_BLEND_ZERO); break;
    // Source times destination plus destination, so a black source changes nothing and a white one
    // doubles the pixel, up to the limit.
    case 5: gr.grAlphaBlendFunction(GR_BLEND_DST_COLOR, GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO); break;
  }
}

void send_alpha_test(const HwgEntries& gr, int32_t on) {
  if (on == 1) {
    gr.grAlphaTestFunction(GR_CMP_GREATER);
    // With GREATER the reference itself fails: alpha 8 is rejected and alpha 9 is drawn. Switching
    // the test off leaves this reference alone, since ALWAYS does not look at it.
    gr.grAlphaTestReferenceValue(8);
  } else if (on == 0) {
    gr.grAlphaTestFunction(GR_CMP_ALWAYS);
  }
}

void send_alpha_combine(const HwgEntries& gr, int32_t mode) {
  switch (mode) {
    case 16:  // the texture's alpha
      gr.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_CONSTANT,
                        GR_COMBINE_OTHER_TEXTURE, 0);
      break;
    case 32:  // texture alpha times vertex alpha
      gr.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_ITERATED,
                        GR_COMBINE_OTHER_TEXTURE, 0);
      break;
    // This utility call sets up the whole alpha combine, so it replaces a grAlphaCombine call
    // rather than adding to one.
    case 48: gr.guAlphaSource(GR_ALPHASOURCE_ITERATED_ALPHA); break;  // the vertex alpha
    case 64:                                                          // vertex alpha minus the constant's alpha
      gr.grAlphaCombine(GR_COMBINE_FUNCTION_SCALE_OTHER_MINUS_LOCAL, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_CONSTANT,
                        GR_COMBINE_OTHER_ITERATED, 0);
      break;
    case 80:  // the constant's alpha
      gr.grAlphaCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                        GR_COMBINE_OTHER_CONSTANT, 0);
      break;
  }
}

void send_colour_combine(const HwgEntries& gr, int32_t mode) {
  switch (mode) {
    case 256:  // texture times vertex colour
      gr.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_ITERATED,
                        GR_COMBINE_OTHER_TEXTURE, 0);
      break;
    case 512:  // texture times vertex colour, plus vertex alpha
      gr.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL_ALPHA, GR_COMBINE_FACTOR_LOCAL,
                        GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_TEXTURE, 0);
      break;
    case 768:  // texture times vertex alpha, plus vertex colour
      gr.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL, GR_COMBINE_FACTOR_LOCAL_ALPHA,
                        GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_TEXTURE, 0);
      break;
    case 1024:  // vertex colour times the constant
      gr.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL, GR_COMBINE_LOCAL_CONSTANT,
                        GR_COMBINE_OTHER_ITERATED, 0);
      break;
    case 1280:  // the constant colour
      gr.grColorCombine(GR_COMBINE_FUNCTION_LOCAL, GR_COMBINE_FACTOR_ZERO, GR_COMBINE_LOCAL_CONSTANT,
                        GR_COMBINE_OTHER_CONSTANT, 0);
      break;
    case 1536:  // the texture's colour
      gr.grColorCombine(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_ONE, GR_COMBINE_LOCAL_CONSTANT,
                        GR_COMBINE_OTHER_TEXTURE, 0);
      break;
  }
}

void send_filter(const HwgEntries& gr, int32_t filter) {
  if (filter != 0 && filter != 1) return;
  int32_t mode = filter ? GR_TEXTUREFILTER_BILINEAR : GR_TEXTUREFILTER_POINT_SAMPLED;
  gr.grTexFilterMode(GR_TMU0, mode, mode);
  // The second unit gets the filter only while two_unit is set. Setting two_unit does not itself
  // make the filter count as changed, so this call waits for a new filter value or a full resend.
  if (hwg.bound.two_unit) gr.grTexFilterMode(GR_TMU1, mode, mode);
}

}  // namespace

void hwg_Flush() {
  // Leaves both the sent record and the resend flag as they are, so the wanted changes wait for
  // the first flush after the runtime is bound.
  if (!hwg.bound.ready) return;
  const HwgEntries& gr = hwg.bound.gr;
  HwgCache& c = hwg.cache;
  const HwgRenderState& w = c.wanted;
  const HwgRenderState& s = c.sent;
  bool all = c.full_resend;
  // Without a depth buffer the two depth fields are skipped but still copied to the sent record
  // below. If a depth buffer is opened later, only a full resend or a new value sends them.
  bool depth = hwg.opened.depth_buffer;
  if (all || w.blend != s.blend) send_blend(gr, w.blend);
  if (all || w.alpha_test != s.alpha_test) send_alpha_test(gr, w.alpha_test);
  if (all || w.alpha_combine != s.alpha_combine) send_alpha_combine(gr, w.alpha_combine);
  if (all || w.colour_combine != s.colour_combine) send_colour_combine(gr, w.colour_combine);
  if ((all || w.fog != s.fog) && (w.fog == 0 || w.fog == 1))
    gr.grFogMode(w.fog ? GR_FOG_WITH_ITERATED_ALPHA : GR_FOG_DISABLE);
  if ((all || w.depth_writes != s.depth_writes) && depth && (w.depth_writes == 0 || w.depth_writes == 1))
    gr.grDepthMask(w.depth_writes);
  if ((all || w.depth_test != s.depth_test) && depth && (w.depth_test == 0 || w.depth_test == 1))
    gr.grDepthBufferFunction(w.depth_test ? GR_CMP_LEQUAL : GR_CMP_ALWAYS);
  if (all || w.filter != s.filter) send_filter(gr, w.filter);
  // Must come after all the comparisons, because s refers to this same record. It copies every
  // field, including those that sent nothing.
  c.sent = c.wanted;
  c.full_resend = false;
}
