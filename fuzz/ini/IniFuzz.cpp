// The INI profile: saving one key changes exactly one line of the file (or adds the key, or
// adds its section and the key at the end when the section is missing), every other line
// survives as it was, the line endings and a leading byte-order mark are kept, the saved
// value reads back, and no temporary file is left behind.
//
// Input: three lines giving the section, the key and the value to save, then the file.
// Characters that cannot be part of a name or value written on one line are dropped.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/IniProfile.h"
#include "support/Require.h"
#include "support/ScratchDir.h"

namespace {

using fuzz::Require;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && IsBlank(s.back())) {
    s.remove_suffix(1);
  }
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Takes the next line of the input, without its line ending.
std::string_view NextLine(std::string_view& input) {
  const std::size_t end = input.find('\n');
  const std::string_view line = input.substr(0, end);
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

std::string Without(std::string_view text, std::string_view dropped, std::string_view fallback) {
  std::string kept;
  for (char c : text) {
    if (dropped.find(c) == std::string_view::npos) {
      kept += c;
    }
  }
  const std::string_view trimmed = Trim(kept);
  return trimmed.empty() ? std::string(fallback) : std::string(trimmed);
}

// A file's lines as the profile sees them: split at "\n", carriage returns before it dropped
// (they belong to the line ending, however many there are), a leading byte-order mark not
// part of the first line.
std::vector<std::string> Lines(std::string_view text) {
  if (text.starts_with(kBom)) {
    text.remove_prefix(kBom.size());
  }
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::string_view line = NextLine(text);
    while (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
  }
  return lines;
}

std::optional<std::string_view> SectionName(std::string_view line) {
  const std::string_view t = Trim(line);
  const std::size_t close = t.find(']');
  if (t.size() < 2 || t.front() != '[' || close == std::string_view::npos) {
    return std::nullopt;
  }
  return Trim(t.substr(1, close - 1));
}

bool HasSection(const std::vector<std::string>& lines, std::string_view section) {
  for (const std::string& line : lines) {
    const auto name = SectionName(line);
    if (name && EqualsNoCase(*name, section)) {
      return true;
    }
  }
  return false;
}

bool IsKeyLine(std::string_view line, std::string_view key) {
  const std::size_t eq = line.find('=');
  return eq != std::string_view::npos && EqualsNoCase(Trim(line.substr(0, eq)), key);
}

// The lines of `after` with the one at index removed.
std::vector<std::string> WithoutLine(std::vector<std::string> after, std::size_t index) {
  after.erase(after.begin() + static_cast<std::ptrdiff_t>(index));
  return after;
}

void CheckSavedLines(const std::vector<std::string>& before, const std::vector<std::string>& after,
                     const std::string& section, const std::string& key, const std::string& entry) {
  if (after.size() == before.size()) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i] != after[i]) {
        ++changed;
        Require(IsKeyLine(before[i], key) && after[i] == entry,
                "a changed line is the key's old line, now key=value");
      }
    }
    Require(changed <= 1, "a save changes at most one line");
    return;
  }
  if (after.size() == before.size() + 1) {
    Require(HasSection(before, section), "a key is added to its section when the file has it");
    bool inserted = false;
    for (std::size_t i = 0; i < after.size() && !inserted; ++i) {
      inserted = after[i] == entry && WithoutLine(after, i) == before;
    }
    Require(inserted, "an added key is one key=value line with every other line kept");
    return;
  }
  Require(after.size() == before.size() + 2, "a save adds at most two lines");
  Require(!HasSection(before, section), "a section is added only when the file lacks it");
  std::vector<std::string> expected = before;
  expected.push_back("[" + section + "]");
  expected.push_back(entry);
  Require(after == expected, "a missing section is added at the end with the key");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string section = Without(NextLine(input), "[]\r", "KINECT");
  const std::string key = Without(NextLine(input), "[]=\r", "HEIGHT");
  const std::string value = Without(NextLine(input), "\"'\r", "75.5");
  const std::string_view before = input;

  // An empty file stands for a missing one, which the save creates.
  const std::filesystem::path path = fuzz::WriteScratchFile("setup.ini", before);
  if (before.empty()) {
    std::filesystem::remove(path);
  }
  Require(ini::WriteProfileString(section, key, value, path.string()),
          "a small writable file is saved");
  const std::string after = fuzz::ReadWholeFile(path);

  Require(after.starts_with(kBom) == before.starts_with(kBom),
          "a byte-order mark is kept, none added");
  Require((after.find("\r\n") != std::string::npos) == (before.find("\r\n") != std::string::npos),
          "the line endings are kept");
  CheckSavedLines(Lines(before), Lines(after), section, key, key + "=" + value);
  Require(ini::GetProfileString(section, key, "", path.string()) == value,
          "the saved value reads back");

  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fuzz::ScratchDir())) {
    Require(entry.path() == path, "a save leaves no other file behind");
    ++files;
  }
  Require(files == 1, "the saved file exists");
  return 0;
}
