/*
 * Returns the shared data folder: a non-empty VANTOLU_DATA_DIR wins, otherwise ../shared/data
 * under the source directory.
 */
#include "support/DataDir.h"

#include <cstdlib>

namespace testsupport {

std::filesystem::path DataDir() {
  const char* overridden = std::getenv("VANTOLU_DATA_DIR");
  if (overridden != nullptr && *overridden != '\0') return overridden;
  return std::filesystem::path(VANTOLU_SOURCE_DIR) / ".." / "shared" / "data";
}

}  // namespace testsupport
