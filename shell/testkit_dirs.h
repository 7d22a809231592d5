// The folders a test program was built for: the source tree, the build folder and the test
// plug-ins. They live in one small generated file of the build, so that the test sources
// themselves compile the same wherever the tree is checked out.
#pragma once

extern const char zph_test_source_dir[];
extern const char zph_test_binary_dir[];
extern const char zph_test_plugin_dir[];

#define ZPH_SOURCE_DIR zph_test_source_dir
#define ZPH_BINARY_DIR zph_test_binary_dir
#define ZPH_TEST_PLUGIN_DIR zph_test_plugin_dir
