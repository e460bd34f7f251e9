/*
 * Gives fuzz harnesses one private temporary folder per process, with helpers that write input
 * bytes to a file there and read any file back whole. The folder is made on the first ScratchDir
 * call through a function-local static, and each write goes through that call.
 */
#include "support/ScratchDir.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fuzz {
namespace {

// Aborts instead of returning, so static destructors do not run and the scratch folder stays
// behind.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "scratch folder: %s\n", what.c_str());
  std::abort();
}

class Folder {
 public:
  Folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vantolu-fuzz-XXXXXX";
    // mkdtemp replaces the six X characters in place, so pattern holds the real folder name
    // afterwards; an empty TMPDIR counts as unset.
    if (::mkdtemp(pattern.data()) == nullptr) {
      Fail("cannot create " + pattern);
    }
    m_path = pattern;
  }
  // Runs at normal exit; errors are ignored so that removal never throws then.
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

}  // namespace

const std::filesystem::path& ScratchDir() {
  // Made once on first call and destroyed at normal exit, which removes the folder.
  static const Folder folder;
  return folder.Path();
}

std::filesystem::path WriteScratchFile(std::string_view name, std::string_view bytes) {
  const std::filesystem::path path = ScratchDir() / name;
  // trunc lets one name be reused for each input.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close so that a failed flush also counts.
  if (!out) {
    Fail("cannot write " + path.string());
  }
  return path;
}

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  // Catches a file that could not be opened; an empty file gives an empty string, since only
  // content's insertion fails then.
  if (!in) {
    Fail("cannot read " + path.string());
  }
  return content.str();
}

}  // namespace fuzz
