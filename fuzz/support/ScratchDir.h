// A private folder for harnesses whose parser takes a path: made on first use under $TMPDIR
// (or /tmp) and removed when the process ends normally. A crash leaves it for inspection.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// The scratch folder.
const std::filesystem::path& ScratchDir();

// Writes bytes to the file name in the scratch folder, replacing it; returns its path.
// Aborts when the file cannot be written: the harness could not test anything.
std::filesystem::path WriteScratchFile(std::string_view name, std::string_view bytes);

// The whole content of a file; aborts when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace fuzz
