/*
 * Decides whether an output file may be put at a path, and whether two paths name one file.
 * CheckOutputPlace looks at the path itself with lstat, so a symbolic link counts as a link and is
 * not followed. It then checks that the parent folder exists and allows entries to be created and
 * renamed. SameFile first asks the filesystem whether both paths are one existing file, then falls
 * back to comparing resolved paths.
 */
#include "entry/OutputPlace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace entry {
namespace {

// Called only for a mode that failed S_ISREG, so the final return covers every remaining type.
const char* Kind(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::filesystem::path Resolved(const std::string& path) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  // On error the path is only tidied lexically, e.g. "a/./b/../c" becomes "a/c".
  return error ? std::filesystem::path(path).lexically_normal() : resolved;
}

}  // namespace

std::string CheckOutputPlace(const std::string& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) {
      return std::string("it is ") + Kind(status.st_mode) + "; only a regular file is replaced";
    }
  } else if (errno != ENOENT) {
    return std::strerror(errno);
  }
  // The file is written beside its final name and then renamed over it.
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // A bare name such as "out.png" has an empty parent, so the current folder is checked.
  if (folder.empty()) {
    folder = ".";
  }
  struct stat folderStatus {};
  if (stat(folder.c_str(), &folderStatus) != 0 || !S_ISDIR(folderStatus.st_mode)) {
    return "its folder " + folder.string() + " does not exist";
  }
  // Creating and renaming an entry need both write and search permission on the folder.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return "its folder " + folder.string() + " is not writable";
  }
  return {};
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  // equivalent reports an error when either path does not exist yet, such as a snapshot still to
  // be written; the resolved paths decide then.
  if (std::filesystem::equivalent(a, b, error) && !error) {
    return true;
  }
  return Resolved(a) == Resolved(b);
}

}  // namespace entry
