// Recording files written with POSIX calls, so that every failure is seen where it happens
// (no library buffer that fails later, at close) and INDEX.txt can be cut back to whole lines.
#include "runtime/raw/RecordingWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "runtime/raw/Calibration.h"

namespace raw {

namespace {

// The pixel count every size check compares against: a depth payload is twice this in bytes, a
// colour payload three times.
constexpr std::size_t kPixels = static_cast<std::size_t>(kRawWidth) * kRawHeight;
constexpr char kDepthHeader[] = "P5 640 480 65535\n";
constexpr char kColourHeader[] = "P6 640 480 255\n";

// Takes the error number as an argument rather than reading errno, because later calls such as
// unlink or close may overwrite errno before the message is built.
std::string Describe(const std::filesystem::path& path, const char* what, int error) {
  return "cannot " + std::string(what) + " " + path.string() + ": " + std::strerror(error);
}

// Writes all of `bytes`; on failure returns errno's value, else 0.
int WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  // write may accept fewer bytes than asked, so the loop advances past what was taken. EINTR is
  // retried, and a zero return is reported as EIO so the loop cannot spin forever.
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

void PutHeader(std::vector<std::uint8_t>& bytes, const char* header) {
  // assign drops the previous frame's bytes but keeps the buffer's capacity, so m_bytes is reused
  // without reallocating for every frame.
  bytes.assign(header, header + std::strlen(header));
}

}  // namespace

RecordingWriter::~RecordingWriter() {
  // Close's result is lost here; a caller who needs to know whether INDEX.txt closed cleanly calls
  // Close first and checks Error().
  Close();
}

std::string RecordingWriter::FileName(char type, double seconds, std::uint32_t timestamp,
                                      const char* extension) {
  char name[96];
  // With six decimals the replay can recover the wall-clock spacing between frames down to the
  // microsecond.
  std::snprintf(name, sizeof name, "%c-%.6f-%u.%s", type, seconds, static_cast<unsigned>(timestamp),
                extension);
  return name;
}

bool RecordingWriter::Open(const std::filesystem::path& folder) {
  // Refuses while an index is open, and also after any failure, because the first error is kept
  // for good.
  if (m_index >= 0 || Failed()) return Fail("the recording was already started");
  std::error_code ec;
  // The error_code overloads keep a missing or unreadable folder from throwing; a path whose
  // status cannot be read falls through to create_directories, which reports the error.
  const auto status = std::filesystem::status(folder, ec);
  if (std::filesystem::exists(status)) {
    if (!std::filesystem::is_directory(status))
      return Fail(folder.string() + " exists and is not a folder");
    // A read error from is_empty also refuses, with the system's reason, rather than being taken
    // as an empty folder.
    if (!std::filesystem::is_empty(folder, ec) || ec)
      return Fail(ec ? Describe(folder, "read", ec.value())
                     : folder.string() + " is not empty: record into a new or empty folder");
  } else if (!std::filesystem::create_directories(folder, ec) && ec) {
    return Fail(Describe(folder, "create", ec.value()));
  }
  m_folder = folder;
  const std::filesystem::path index = folder / "INDEX.txt";
  // O_EXCL makes creation fail if an INDEX.txt appeared after the emptiness check, instead of
  // truncating someone else's index.
  m_index = ::open(index.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (m_index < 0) return Fail(Describe(index, "create", errno));
  // m_indexBytes is the length of the whole lines written so far; a failed line is cut back to it.
  m_indexBytes = 0;
  return true;
}

bool RecordingWriter::Usable() {
  if (Failed()) return false;
  // A write before Open goes through Fail, so it too ends the writer for good.
  if (m_index < 0) return Fail("the recording is not open");
  return true;
}

bool RecordingWriter::WriteDepth(double seconds, std::uint32_t timestamp,
                                 std::span<const std::uint16_t> raw) {
  if (!Usable()) return false;
  if (raw.size() != kPixels)
    return Fail("a depth frame of " + std::to_string(raw.size()) + " pixels, expected 640 x 480");
  PutHeader(m_bytes, kDepthHeader);
  const std::size_t header = m_bytes.size();
  m_bytes.resize(header + 2 * kPixels);
  std::uint8_t* out = m_bytes.data() + header;
  // Low byte first, whatever the host's byte order. For example, 0x07FF is written as 0xFF, 0x07.
  for (std::uint16_t value : raw) {
    *out++ = static_cast<std::uint8_t>(value & 0xff);
    *out++ = static_cast<std::uint8_t>(value >> 8);
  }
  return WriteFrame('d', seconds, timestamp, "pgm");
}

bool RecordingWriter::WriteColour(double seconds, std::uint32_t timestamp,
                                  std::span<const std::uint8_t> rgb) {
  if (!Usable()) return false;
  if (rgb.size() != 3 * kPixels)
    return Fail("a colour frame of " + std::to_string(rgb.size()) +
                " bytes, expected 640 x 480 x 3");
  PutHeader(m_bytes, kColourHeader);
  m_bytes.insert(m_bytes.end(), rgb.begin(), rgb.end());
  return WriteFrame('r', seconds, timestamp, "ppm");
}

bool RecordingWriter::WriteTiltState(double seconds, std::uint32_t timestamp,
                                     const RawTiltState& state) {
  if (!Usable()) return false;
  const auto bytes = EncodeTiltState(state);
  // A tilt file has no header: m_bytes holds only the encoded state.
  m_bytes.assign(bytes.begin(), bytes.end());
  return WriteFrame('a', seconds, timestamp, "dump");
}

bool RecordingWriter::WriteFrame(char type, double seconds, std::uint32_t timestamp,
                                 const char* extension) {
  // Checked before anything is created, so a bad time leaves no file behind.
  if (!std::isfinite(seconds) || seconds < 0.0)
    return Fail("a frame time that is negative or not a number");
  const std::string name = FileName(type, seconds, timestamp, extension);
  const std::filesystem::path path = m_folder / name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(Describe(path, "create", errno));
  int error = WriteAll(fd, m_bytes.data(), m_bytes.size());
  // The descriptor is always closed, but a close error is reported only when the writes succeeded,
  // so the first error is the one kept.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    return Fail(Describe(path, "write", error));
  }

  // The frame file is complete and closed before its name is appended, so INDEX.txt never names a
  // partly written file.
  const std::string line = name + "\n";
  error = WriteAll(m_index, reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
  // A failed WriteAll may already have put part of the line into INDEX.txt; truncating to
  // m_indexBytes removes that part.
  if (error != 0) {
    // Keep the index to whole lines and drop the file it could not list.
    if (::ftruncate(m_index, static_cast<off_t>(m_indexBytes)) == 0)
      ::lseek(m_index, static_cast<off_t>(m_indexBytes), SEEK_SET);
    ::unlink(path.c_str());
    return Fail(Describe(m_folder / "INDEX.txt", "write", error));
  }
  // Counted only after the whole line is written, so this stays the length of the whole lines.
  m_indexBytes += line.size();
  return true;
}

bool RecordingWriter::Close() {
  // Closing clears m_index first, so that Fail does not close the same descriptor a second time.
  // Calling Close again, or on a writer that was never opened, only reports whether a failure
  // happened.
  if (m_index >= 0) {
    const int result = ::close(m_index);
    m_index = -1;
    if (result != 0 && !Failed()) Fail(Describe(m_folder / "INDEX.txt", "close", errno));
  }
  return !Failed();
}

bool RecordingWriter::Fail(std::string message) {
  // Only the first message is kept. Closing the index here means no later line can be appended,
  // and returning false lets callers write "return Fail(...)".
  if (m_error.empty()) m_error = std::move(message);
  if (m_index >= 0) {
    ::close(m_index);
    m_index = -1;
  }
  return false;
}

}  // namespace raw
