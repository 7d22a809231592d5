// The demo installation for whole-program runs: written once a process by the content builder and
// copied afresh for every run, with private runtime and configuration folders, and entered.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Copies the demo installation into a fresh folder of the given name under the temporary folder
// (written on the first call of the process), points the runtime and configuration folders into
// it and makes it current; the video driver is the dummy one unless the environment names one.
// Answers the folder, or an empty path when the installation could not be written.
std::filesystem::path demo_EnterFreshCopy(const std::string& name);

// The folder left and removed again: the current folder goes back to the given one.
void demo_Leave(const std::filesystem::path& folder, const std::filesystem::path& back_to);

// The installation written for the process removed now, for a process that ends without its exit
// handlers (a death test's child that wrote its own).
void demo_RemoveWritten();

// The renderer plug-in and its 3-D runtime copied from the build into the installation, the runtime found there,
// describing the board given, and its calls traced into glide.txt beside them.
void demo_AddRendererPlugin(const std::filesystem::path& folder, const char* board);
// The board and the trace forgotten again.
void demo_ForgetRendererBoard();

// A test in a fresh copy of the demo installation, left and removed at its end.
class DemoCopy : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A further fresh copy in place of the current one, for a test that starts the program again.
  void fresh_copy();

  std::filesystem::path old_, dir_;
};
