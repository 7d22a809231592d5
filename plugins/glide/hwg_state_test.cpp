// The render-state cache alone, over runtime entries that write down what reaches them: each
// value of each field sends its own calls, a field is sent only when it changes, and all eight
// go again, in their order, after a resend is asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "plugins/glide/hwg_internal.h"

namespace {

// Checks hwg_Flush by giving it a runtime whose entries only append a line of text to one shared
// string. A test changes the wanted state, flushes, compares the whole string and clears it, so
// wrong arguments, a wrong order and extra calls all show as a difference. The fixture first
// flushes a known state, so that what a test sees comes from its own changes.
std::string g_calls;

// Formats one call as a line. Arguments beyond those the format names are passed and ignored, so
// one function serves entries with one to five values; the -1 defaults never show.
void say(const char* format, int a, int b = -1, int c = -1, int d = -1, int e = -1) {
  char text[96];
  std::snprintf(text, sizeof(text), format, a, b, c, d, e);
  g_calls += text;
  g_calls += '\n';
}

// The cache's runtime: only the entries that the flush may call.
HwgEntries recording_entries() {
  // The braces leave every entry not assigned below empty, so a flush that called another one
  // would fail loudly instead of passing unseen. The lambdas capture nothing and share their
  // record through g_calls.
  HwgEntries gr{};
  gr.grAlphaBlendFunction = [](int32_t a, int32_t b, int32_t c, int32_t d) { say("blend %d %d %d %d", a, b, c, d); };
  gr.grAlphaTestFunction = [](int32_t f) { say("alpha test %d", f); };
  gr.grAlphaTestReferenceValue = [](GrAlpha v) { say("alpha reference %d", v); };
  gr.grAlphaCombine = [](int32_t a, int32_t b, int32_t c, int32_t d, FxBool e) {
    say("alpha combine %d %d %d %d %d", a, b, c, d, e);
  };
  gr.guAlphaSource = [](int32_t s) { say("alpha source %d", s); };
  gr.grColorCombine = [](int32_t a, int32_t b, int32_t c, int32_t d, FxBool e) {
    say("colour combine %d %d %d %d %d", a, b, c, d, e);
  };
  gr.grFogMode = [](int32_t m) { say("fog %d", m); };
  gr.grDepthMask = [](FxBool on) { say("depth mask %d", on); };
  gr.grDepthBufferFunction = [](int32_t f) { say("depth function %d", f); };
  gr.grTexFilterMode = [](int32_t t, int32_t a, int32_t b) { say("filter %d %d %d", t, a, b); };
  return gr;
}

class RenderState : public ::testing::Test {
 protected:
  void SetUp() override {
    // The state is global, so it starts afresh here. The ready flag must be set before the flush,
    // which otherwise returns at once, and the depth buffer must be on for the depth fields to
    // send.
    hwg = HwgState{};
    hwg.bound.ready = true;
    hwg.bound.gr = recording_entries();
    hwg.opened.depth_buffer = true;
    // A state the table's rows differ from.
    hwg.cache.wanted = HwgRenderState{1, 48, 1024, 0, 1, 1, 0, 1};
    // After this flush the sent record equals the wanted one; clearing the text then drops the
    // set-up calls, so the first row of a test starts from nothing.
    hwg_Flush();
    g_calls.clear();
  }
  // Resets the global state so that neither the recording entries nor the cached fields reach
  // another test.
  void TearDown() override { hwg = HwgState{}; }
};

}  // namespace

// The rows share one running state, so their order matters: each must differ from the value its
// field held before. Blend, for instance, starts at 1 and goes 2, 3, 4, 5, 1, 6. A new row that
// repeats the current value would send nothing and fail.
TEST_F(RenderState, EachValueSendsItsCallsAndNothingWhenRepeated) {
  struct Case {
    // A pointer to member lets one table cover all the fields; the loop applies it to the wanted
    // record.
    int32_t HwgRenderState::*field;
    int32_t value;
    const char* calls;
  } cases[] = {
      {&HwgRenderState::blend, 2, "blend 1 5 0 0\n"},
      {&HwgRenderState::blend, 3, "blend 1 4 4 0\n"},
      {&HwgRenderState::blend, 4, "blend 0 1 4 0\n"},
      {&HwgRenderState::blend, 5, "blend 2 4 4 0\n"},
      {&HwgRenderState::blend, 1, "blend 4 0 4 0\n"},
      {&HwgRenderState::blend, 6, ""},
      {&HwgRenderState::alpha_combine, 16, "alpha combine 3 8 1 1 0\n"},
      {&HwgRenderState::alpha_combine, 32, "alpha combine 3 1 0 1 0\n"},
      {&HwgRenderState::alpha_combine, 64, "alpha combine 6 8 1 0 0\n"},
      {&HwgRenderState::alpha_combine, 80, "alpha combine 1 0 1 2 0\n"},
      {&HwgRenderState::alpha_combine, 48, "alpha source 1\n"},
      {&HwgRenderState::alpha_combine, 17, ""},
      {&HwgRenderState::colour_combine, 256, "colour combine 3 1 0 1 0\n"},
      {&HwgRenderState::colour_combine, 512, "colour combine 5 1 0 1 0\n"},
      {&HwgRenderState::colour_combine, 768, "colour combine 4 3 0 1 0\n"},
      {&HwgRenderState::colour_combine, 1280, "colour combine 1 0 1 2 0\n"},
      {&HwgRenderState::colour_combine, 1536, "colour combine 3 8 1 1 0\n"},
      {&HwgRenderState::colour_combine, 1024, "colour combine 3 1 1 0 0\n"},
      {&HwgRenderState::colour_combine, 300, ""},
      {&HwgRenderState::fog, 1, "fog 1\n"},
      {&HwgRenderState::fog, 0, "fog 0\n"},
      {&HwgRenderState::depth_writes, 0, "depth mask 0\n"},
      {&HwgRenderState::depth_writes, 1, "depth mask 1\n"},
      {&HwgRenderState::depth_test, 0, "depth function 7\n"},
      {&HwgRenderState::depth_test, 1, "depth function 3\n"},
      {&HwgRenderState::alpha_test, 1, "alpha test 4\nalpha reference 8\n"},
      {&HwgRenderState::alpha_test, 0, "alpha test 7\n"},
      {&HwgRenderState::filter, 0, "filter 0 0 0\n"},
      {&HwgRenderState::filter, 1, "filter 0 1 1\n"},
  };
  for (const Case& c : cases) {
    hwg.cache.wanted.*c.field = c.value;
    hwg_Flush();
    EXPECT_EQ(g_calls, c.calls) << c.value;
    g_calls.clear();
    // The second flush has no change to send. For the unknown values 6, 17 and 300 it shows as
    // well that they were taken as sent and bring no calls later.
    hwg_Flush();
    EXPECT_EQ(g_calls, "") << "again " << c.value;
  }
  // The filter goes to the second unit too while the two-unit routine is in use.
  hwg.bound.two_unit = 1;
  // The last row left the filter at 1, so 0 is a change and is sent, now to both units.
  hwg.cache.wanted.filter = 0;
  hwg_Flush();
  EXPECT_EQ(g_calls, "filter 0 0 0\nfilter 1 0 0\n");
}

TEST_F(RenderState, AResendSendsAllEightInTheirOrder) {
  // No wanted field differs from the sent one here, so each line that follows comes from the flag
  // alone.
  hwg.cache.full_resend = true;
  hwg_Flush();
  EXPECT_EQ(g_calls,
            "blend 4 0 4 0\nalpha test 7\nalpha source 1\ncolour combine 3 1 1 0 0\nfog 0\n"
            "depth mask 1\ndepth function 3\nfilter 0 1 1\n");
  g_calls.clear();
  // Shows that the flush cleared the flag itself: a second one sends nothing.
  hwg_Flush();
  EXPECT_EQ(g_calls, "");
  // Without a depth buffer the depth fields send nothing, however they change.
  hwg.opened.depth_buffer = false;
  hwg.cache.wanted.depth_writes = 0;
  hwg.cache.wanted.depth_test = 0;
  // Even a full resend must respect the missing depth buffer, so the expected text goes straight
  // from fog to filter.
  hwg.cache.full_resend = true;
  hwg_Flush();
  EXPECT_EQ(g_calls, "blend 4 0 4 0\nalpha test 7\nalpha source 1\ncolour combine 3 1 1 0 0\nfog 0\nfilter 0 1 1\n");
}
