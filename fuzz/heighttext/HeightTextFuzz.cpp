// Height text: ScanHeight reads a number the way the C library's strtod does in the "C" locale,
// decimal numbers only, then narrows it to float; too large to be a float is "not finite",
// too small is a number like any other. The edit and file formats are printf's "%.6g" and
// "%f", and what they print reads back as the same number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/HeightText.h"
#include "support/Require.h"

namespace {

using fuzz::Require;
using heighttext::ScanResult;

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text strtod is given: up to the first NUL, where a C string ends, and a hexadecimal
// number cut after its "0", since only decimal numbers are read.
std::string DecimalText(std::string_view text) {
  std::string c(text.substr(0, text.find('\0')));
  std::size_t p = 0;
  while (p < c.size() && IsCSpace(c[p])) {
    ++p;
  }
  if (p < c.size() && (c[p] == '+' || c[p] == '-')) {
    ++p;
  }
  if (p + 1 < c.size() && c[p] == '0' && (c[p + 1] == 'x' || c[p + 1] == 'X')) {
    c.resize(p + 1);
  }
  return c;
}

std::string Printf(const char* format, double value) {
  char buffer[400];
  const int n = std::snprintf(buffer, sizeof buffer, format, value);
  Require(n >= 0 && static_cast<std::size_t>(n) < sizeof buffer, "printf fits its buffer");
  return std::string(buffer, static_cast<std::size_t>(n));
}

void CheckFormats(float value) {
  const std::string edit = heighttext::FormatForEdit(value);
  const std::string fixed = heighttext::FormatFixed(value);
  Require(edit == Printf("%.6g", value), "the edit text is printf's %.6g");
  Require(fixed == Printf("%f", value), "the file text is printf's %f");

  const ScanResult editRead = heighttext::ScanHeight(edit);
  Require(editRead.kind == ScanResult::Kind::kNumber, "the edit text reads as a number");
  Require(heighttext::FormatForEdit(editRead.value) == edit,
          "the edit text reads back as a number shown the same way");
  Require(heighttext::ScanHeight(fixed).kind == ScanResult::Kind::kNumber,
          "the file text reads as a number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ScanResult scan = heighttext::ScanHeight(text);

  const std::string decimal = DecimalText(text);
  char* end = nullptr;
  const double expected = std::strtod(decimal.c_str(), &end);
  if (end == decimal.c_str()) {
    Require(scan.kind == ScanResult::Kind::kNoNumber, "text strtod reads no number from has none");
    return 0;
  }
  const auto narrowed = static_cast<float>(expected);
  if (!std::isfinite(expected) || !std::isfinite(narrowed)) {
    Require(scan.kind == ScanResult::Kind::kNotFinite,
            "a number strtod reads as infinite, NaN or beyond float is not finite");
    return 0;
  }
  Require(scan.kind == ScanResult::Kind::kNumber, "a number strtod reads is a number");
  Require(scan.value == narrowed && std::signbit(scan.value) == std::signbit(narrowed),
          "the number is strtod's, narrowed to float");
  CheckFormats(scan.value);
  return 0;
}
