#include "app/IniProfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace ini {
namespace {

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

// The section name when the line is a section header.
std::optional<std::string_view> SectionName(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.size() < 2 || t.front() != '[') {
    return std::nullopt;
  }
  const auto close = t.find(']');
  if (close == std::string_view::npos) {
    return std::nullopt;
  }
  return Trim(t.substr(1, close - 1));
}

// The key name when the line is a key=value line.
std::optional<std::string_view> KeyName(std::string_view line) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) {
    return std::nullopt;
  }
  return Trim(line.substr(0, eq));
}

std::string_view ValueOf(std::string_view line) {
  std::string_view value = Trim(line.substr(line.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

// The file descriptor of an open file, closed with the object.
class Fd {
 public:
  explicit Fd(int fd) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  // Hands the descriptor over to the caller, who closes it.
  int Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

// A settings file is a few lines long. Anything larger is not one of ours (or a link to an
// endless device such as /dev/zero): it is refused before it can fill memory.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
// Files written by editors on other systems often begin with a UTF-8 byte-order mark.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// How many symbolic links a save follows to find the file it replaces, as the kernel does.
constexpr int kMaxLinks = 40;
// How long a save waits for another program's save of the same file to finish.
constexpr int kLockAttempts = 100;
constexpr useconds_t kLockRetryMicroseconds = 10000;

struct Profile {
  std::vector<std::string> lines;  // without line endings
  bool crlf = false;
  bool byteOrderMark = false;
};

enum class ReadResult { kRead, kMissing, kRefused };

// Reads the file. A file that cannot be read, that is not a regular file (a folder, a device,
// a pipe) or that is larger than kMaxFileBytes is refused: it reads as missing, and a save
// leaves it alone, because its other lines would be lost.
ReadResult ReadProfile(const std::string& path, Profile& profile) {
  // No blocking on a pipe: it is refused once opened.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    return errno == ENOENT ? ReadResult::kMissing : ReadResult::kRefused;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return ReadResult::kRefused;
  }
  std::string text;
  std::array<char, 16384> chunk;
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return ReadResult::kRefused;
    }
    if (n == 0) {
      break;
    }
    text.append(chunk.data(), static_cast<std::size_t>(n));
    if (text.size() > kMaxFileBytes) {
      return ReadResult::kRefused;
    }
  }
  if (text.starts_with(kByteOrderMark)) {
    profile.byteOrderMark = true;
    text.erase(0, kByteOrderMark.size());
  }
  profile.crlf = text.find("\r\n") != std::string::npos;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string line = text.substr(start, end - start);
    // Every carriage return at the end goes: one left behind would be written back as a CRLF
    // ending in a file of LF lines.
    while (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    profile.lines.push_back(std::move(line));
    start = end + 1;
  }
  return ReadResult::kRead;
}

// Where the chain of symbolic links starting at path ends (path itself when it is no link):
// a save replaces that file and the links stay. Nothing for a loop or an unreadable link.
std::optional<std::string> FinalTarget(std::string path) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      return path;
    }
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(path, error);
    if (error) {
      return std::nullopt;
    }
    path = (std::filesystem::path(path).parent_path() / link).string();
  }
  return std::nullopt;
}

// Whether we may change the existing file: the user may have made it read-only. A rename
// would replace it anyway, since that needs only the folder's permission. Root passes
// access() for every file, so a file with no write permission bit at all counts as
// read-only as well.
bool MayChange(const std::string& path) {
  struct stat info {};
  return ::access(path.c_str(), W_OK) == 0 && ::stat(path.c_str(), &info) == 0 &&
         (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

bool WriteWhole(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens the temporary file and locks it, so that two programs saving at once take turns.
// When another save renamed the file into place between our open and our lock, the open
// file is the saved file now, not the temporary one: it is left alone and the open tried
// again.
int OpenLockedTemporary(const std::string& tempPath) {
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    Fd fd(::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
      return -1;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      struct stat opened {};
      struct stat named {};
      if (::fstat(fd.get(), &opened) == 0 && ::lstat(tempPath.c_str(), &named) == 0 &&
          SameFile(opened, named)) {
        return fd.Release();
      }
    }
    ::usleep(kLockRetryMicroseconds);
  }
  return -1;
}

// The folder holding path, to sync after a rename.
void SyncFolderOf(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) {
    folder = ".";
  }
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) {
    ::fsync(fd.get());
  }
}

// Writes content to a temporary file beside path and renames it over path. The temporary
// file's name is fixed (path + ".tmp"): a save killed half-way leaves only that one file,
// which the next save reuses. The file is synced before the rename and the folder after it,
// so that after a power cut either the old or the new file is there, whole.
bool ReplaceFile(const std::string& path, const std::string& content) {
  const std::string tempPath = path + ".tmp";
  struct stat old {};
  const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
  Fd fd(OpenLockedTemporary(tempPath));
  if (fd.get() < 0) {
    return false;
  }
  const bool written = ::ftruncate(fd.get(), 0) == 0 && ::fchmod(fd.get(), mode) == 0 &&
                       WriteWhole(fd.get(), content) && ::fsync(fd.get()) == 0;
  // The lock is held until the rename is done: another save truncates the file only then.
  if (written && ::rename(tempPath.c_str(), path.c_str()) == 0) {
    SyncFolderOf(path);
    return true;
  }
  ::unlink(tempPath.c_str());
  return false;
}

}  // namespace

std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view fallback, const std::string& path) {
  Profile profile;
  if (ReadProfile(path, profile) != ReadResult::kRead) {
    return std::string(fallback);
  }
  bool inSection = false;
  for (const std::string& line : profile.lines) {
    if (const auto name = SectionName(line)) {
      inSection = EqualsNoCase(*name, section);
      continue;
    }
    if (inSection) {
      const auto name = KeyName(line);
      if (name && EqualsNoCase(*name, key)) {
        return std::string(ValueOf(line));
      }
    }
  }
  return std::string(fallback);
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path) {
  // Through a symbolic link, the file it points to is replaced, in its own folder.
  const std::optional<std::string> target = FinalTarget(path);
  if (!target) {
    return false;
  }
  Profile profile;
  const ReadResult read = ReadProfile(*target, profile);
  if (read == ReadResult::kRefused || (read == ReadResult::kRead && !MayChange(*target))) {
    return false;
  }
  std::vector<std::string>& lines = profile.lines;
  std::string entry = std::string(key) + "=" + std::string(value);

  bool inSection = false;
  bool sectionFound = false;
  std::size_t insertAt = lines.size();  // after the last non-blank line of the section
  bool written = false;
  for (std::size_t i = 0; i < lines.size() && !written; ++i) {
    if (const auto name = SectionName(lines[i])) {
      if (inSection) {
        break;
      }
      inSection = EqualsNoCase(*name, section);
      if (inSection) {
        sectionFound = true;
        insertAt = i + 1;
      }
      continue;
    }
    if (!inSection) {
      continue;
    }
    const auto name = KeyName(lines[i]);
    if (name && EqualsNoCase(*name, key)) {
      lines[i] = entry;
      written = true;
    } else if (!Trim(lines[i]).empty()) {
      insertAt = i + 1;
    }
  }
  if (!written) {
    if (sectionFound) {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), entry);
    } else {
      lines.push_back("[" + std::string(section) + "]");
      lines.push_back(entry);
    }
  }

  const std::string eol = profile.crlf ? "\r\n" : "\n";
  std::string content(profile.byteOrderMark ? kByteOrderMark : "");
  for (const std::string& line : lines) {
    content += line;
    content += eol;
  }
  return ReplaceFile(*target, content);
}

}  // namespace ini
