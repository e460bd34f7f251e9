// Where the shared real recordings and photographs are: the folder named by the environment
// variable VANTOLU_DATA_DIR, else ../shared/data beside the repository. Tests that need them
// skip (GTEST_SKIP) with a message naming the missing path.
#pragma once

#include <filesystem>

namespace testsupport {

std::filesystem::path DataDir();

}  // namespace testsupport
