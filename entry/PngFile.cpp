#include "entry/PngFile.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "entry/OutputPlace.h"

namespace entry {
namespace {

bool Fail(std::string* reason, std::string text) {
  if (reason != nullptr) {
    *reason = std::move(text);
  }
  return false;
}

// The permissions a file created at path would get: those of the file it replaces, else
// the usual ones less the process's umask.
mode_t NewFileMode(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    return status.st_mode & 07777;
  }
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool WriteRgbPng(const std::string& path, int width, int height,
                 const std::vector<std::uint8_t>& rgba, std::string* reason) {
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    return Fail(reason, "the picture has no pixels");
  }
  if (std::string place = CheckOutputPlace(path); !place.empty()) {
    return Fail(reason, place);
  }
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0, o = 0; i < rgba.size(); i += 4, o += 3) {
    rgb[o] = rgba[i];
    rgb[o + 1] = rgba[i + 1];
    rgb[o + 2] = rgba[i + 2];
  }

  // A fresh name of our own beside the target: nothing that lies there already is followed.
  std::string temporary = path + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    return Fail(reason, std::strerror(errno));
  }
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(descriptor);
    std::remove(temporary.c_str());
    return Fail(reason, std::strerror(error));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const bool encoded = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  errno = 0;
  const bool written = encoded && std::fflush(file) == 0 && std::ferror(file) == 0 &&
                       fchmod(fileno(file), NewFileMode(path)) == 0 && fsync(fileno(file)) == 0;
  int error = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && !closed) {
    error = errno;
  }
  if (!written || !closed) {
    std::remove(temporary.c_str());
    return Fail(reason, error != 0 ? std::strerror(error) : "the picture could not be encoded");
  }
  // Checked again just before the rename: the place must not have become something else.
  if (std::string place = CheckOutputPlace(path); !place.empty()) {
    std::remove(temporary.c_str());
    return Fail(reason, place);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    std::remove(temporary.c_str());
    return Fail(reason, std::strerror(renameError));
  }
  return true;
}

}  // namespace entry
