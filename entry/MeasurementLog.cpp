/*
 * Writes one CSV row per measurement through a C file handle, keeps the first error number and
 * drops every write after it, and reads a row back in the same field order. Numbers go through
 * to_chars and from_chars, which ignore the locale.
 */
#include "entry/MeasurementLog.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace entry {
namespace {

// Appends a field and the character that ends it.
template <class T>
void Append(std::string& row, T value, char end) {
  std::array<char, 64> buffer{};
  // Without a format, to_chars writes a floating value in its shortest form that reads back to the
  // same value, so a parsed row matches what was logged.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  row.append(buffer.data(), result.ptr);
  row += end;
}

// Face positions with two decimals.
void AppendFixed(std::string& row, float value, char end) {
  std::array<char, 64> buffer{};
  // Two decimals: 3.5 becomes "3.50". Even the largest float, 39 digits plus a sign and ".00",
  // fits in the 64-byte buffer.
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed, 2);
  row.append(buffer.data(), result.ptr);
  row += end;
}

// Reads the field at pos up to the next comma (or the end) and moves pos past the comma.
template <class T>
bool Field(std::string_view row, std::size_t& pos, T& value) {
  // For the last field find gives npos and min clamps it to the row's end. pos then becomes size +
  // 1, which the caller checks.
  const std::size_t end = std::min(row.find(',', pos), row.size());
  const auto result = std::from_chars(row.data() + pos, row.data() + end, value);
  // An empty field, or trailing text such as a line end, leaves ptr short of end and fails.
  if (result.ec != std::errc() || result.ptr != row.data() + end) {
    return false;
  }
  pos = end + 1;
  return true;
}

}  // namespace

std::optional<LoggedMeasurement> ParseMeasurementRow(std::string_view row) {
  LoggedMeasurement logged;
  Measurement& m = logged.measurement;
  std::size_t pos = 0;
  // The header fails at its first field. With an extra field, pos stops at the next comma + 1,
  // below size + 1. For example, "5,0,1,2.00,3.00,1500,170.5" has 26 characters and ends with pos
  // 27.
  if (Field(row, pos, logged.timeMs) && Field(row, pos, m.userIndex) &&
      Field(row, pos, m.skeletonSlot) && Field(row, pos, m.faceX) && Field(row, pos, m.faceY) &&
      Field(row, pos, m.depthMm) && Field(row, pos, m.heightCm) && pos == row.size() + 1) {
    return logged;
  }
  return std::nullopt;
}

std::string FormatMeasurementRow(std::uint32_t timeMs, const Measurement& m) {
  std::string row;
  Append(row, timeMs, ',');
  Append(row, m.userIndex, ',');
  Append(row, m.skeletonSlot, ',');
  AppendFixed(row, m.faceX, ',');
  AppendFixed(row, m.faceY, ',');
  Append(row, m.depthMm, ',');
  Append(row, m.heightCm, '\n');
  return row;
}

MeasurementLog::MeasurementLog(const std::string& path, platform::Clock& clock)
    : m_file(std::fopen(path.c_str(), "w")), m_clock(clock) {
  if (!m_file) {
    // The C standard does not oblige fopen to set errno, so EIO stands in when it is zero.
    m_error = errno != 0 ? errno : EIO;
    return;
  }
  // The header goes through Write, so its failure is recorded like a row's.
  Write(kHeader);
}

std::string MeasurementLog::Error() const {
  return m_error == 0 ? std::string() : std::strerror(m_error);
}

void MeasurementLog::Write(std::string_view text) {
  if (!m_file || m_error != 0) {
    return;
  }
  // Cleared so that a stale errno is not reported for a failing fwrite or fflush.
  errno = 0;
  // Flushing after every row hands each one to the system at once instead of at close.
  if (std::fwrite(text.data(), 1, text.size(), m_file.get()) != text.size() ||
      std::fflush(m_file.get()) != 0) {
    m_error = errno != 0 ? errno : EIO;
  }
}

void MeasurementLog::OnMeasurement(const Measurement& measurement) {
  // Stamped with the clock's time when the row is logged.
  Write(FormatMeasurementRow(m_clock.TimeGetTime(), measurement));
}

bool MeasurementLog::Close() {
  // release() hands the handle to fclose, so Closer never closes it again. A close error is kept
  // only when no earlier error exists, so the first cause is the one reported.
  if (m_file && std::fclose(m_file.release()) != 0 && m_error == 0) {
    m_error = errno != 0 ? errno : EIO;
  }
  return m_error == 0;
}

bool OpenRequestedLog(const std::string& path, platform::Clock& clock,
                      std::unique_ptr<MeasurementLog>& log) {
  if (path.empty()) {
    return true;
  }
  log = std::make_unique<MeasurementLog>(path, clock);
  if (!log->Ok()) {
    std::fprintf(stderr, "vantolu: cannot write %s: %s\n", path.c_str(), log->Error().c_str());
    return false;
  }
  return true;
}

bool CloseRequestedLog(const std::string& path, std::unique_ptr<MeasurementLog>& log) {
  // No log (an empty path) counts as success.
  if (!log || log->Close()) {
    return true;
  }
  std::fprintf(stderr, "vantolu: cannot write %s: %s; rows are missing\n", path.c_str(),
               log->Error().c_str());
  return false;
}

}  // namespace entry
