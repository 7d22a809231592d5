// The core library alone (no graphics, no window, no SDL): a KVF archive mounted, a text table
// read from it through the file layer, and a number formatted with the engine's formatter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/bin.h"
#include "shell/file.h"
#include "shell/kvf.h"
#include "shell/print.h"
#include "shell/testkit_files.h"
#include "tools/bin_writer.h"
#include "tools/kvf_writer.h"

namespace {

TEST(CoreAlone, ReadsATextTableFromAnArchiveAndFormatsANumber) {
  testkit_InitPools();
  file_ResetState();
  TestFolder folder;

  BINW_TABLE table;
  table.entries = {{"", "Altitude"}, {"", "Speed %d knots"}};
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(binw_Build(table, &bytes, &error)) << error;
  ASSERT_TRUE(kvfw_Write("CORE.KVF", {{"TEXTS.BIN", bytes}}, &error)) << error;

  _KVF_STRUCT* archive = kvf_Open("CORE.KVF");
  ASSERT_NE(archive, nullptr);
  kvf_AddToSlot(archive);
  _TEXT_RESOURCE* texts = bin_Load("TEXTS.BIN");
  ASSERT_NE(texts, nullptr);
  ASSERT_EQ(bin_GetCount(texts), 2);
  const _TEXT_RESOURCE_ENTRY* entry = bin_GetEntry(texts, 1);
  ASSERT_NE(entry, nullptr);

  char line[64];
  print_Format(entry->data, line, sizeof line, 450);
  EXPECT_STREQ(line, "Speed 450 knots");
  char fixed[16];
  print_Format("%2.2fp", fixed, sizeof fixed, 0xCC000);
  EXPECT_STREQ(fixed, "12.75");
  bin_Free(texts);
  file_ResetState();
}

}  // namespace
