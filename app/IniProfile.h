// A small profile (INI) file reader and writer with the semantics the settings rely on:
// sections in square brackets holding key=value lines, section and key names matched
// without regard to case, every other line kept as it is, and the file, section or key
// created when missing. A leading UTF-8 byte-order mark is skipped when reading and kept when
// writing. A file larger than 1 MB, or one that is not a regular file (a folder, a device, a
// pipe), is refused: it reads as missing and is never overwritten.
#pragma once

#include <string>
#include <string_view>

namespace ini {

// The value of key in section, with surrounding blanks removed, or fallback when the file,
// the section or the key is missing.
std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view fallback, const std::string& path);

// Sets key in section to value. The file is replaced as a whole: the new content goes to the
// temporary file path + ".tmp" beside it, which is synced and then renamed over it (the
// folder is synced after), so neither a failure nor a power cut leaves a truncated file, and
// a save killed half-way leaves only that temporary file, which the next save reuses. When
// path is a symbolic link, the file it points to is replaced in its own folder and the link
// stays. A file that we may not write (read-only) or that is refused is left as it is.
// Returns false when the file was not written; the old file is intact.
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path);

}  // namespace ini
