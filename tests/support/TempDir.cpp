/*
 * Scratch directories and file helpers: TempDir creates a unique folder when built, and when
 * destroyed it restores the working directory and removes the folder.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testsupport {

TempDir::TempDir() {
  std::error_code unknown;
  // Read with an error code, so a failure gives an empty path instead of throwing.
  m_workingDirectory = std::filesystem::current_path(unknown);
  std::string pattern = (std::filesystem::temp_directory_path() / "vantolu-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::current_path(m_workingDirectory, ignored);
  // Owner permissions are added back first, so a folder a test made unwritable can still be
  // removed; errors are ignored, so the destructor never throws.
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(m_path, ignored);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

void InstallImages(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory / "image");
  for (const auto& entry : std::filesystem::directory_iterator(VANTOLU_RES_DIR "/images")) {
    // With copy_file's default options, this throws if a file of that name is already there.
    std::filesystem::copy_file(entry.path(), directory / "image" / entry.path().filename());
  }
}

}  // namespace testsupport
