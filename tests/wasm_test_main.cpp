// SPDX-License-Identifier: GPL-2.0-or-later
// The main of the test executables built for WebAssembly. A test that runs a fiber resumes it
// through emscripten's Asyncify, which unwinds main itself back to JavaScript and rewinds it from
// there, so main's returned value never reaches node: the result leaves through exit instead.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::exit(RUN_ALL_TESTS());
}
