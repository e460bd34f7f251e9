#include "app/HeightText.h"

#include <locale.h>
#include <stdlib.h>

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace heighttext {
namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string ToChars(double value, std::chars_format format, int precision) {
  std::array<char, 400> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
  return std::string(buffer.data(), result.ptr);
}

// The C library's conversion under the "C" locale, whatever locale the program runs in.
double CStrtod(const std::string& text) {
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return ::strtod_l(text.c_str(), nullptr, cLocale);
}

}  // namespace

ScanResult ScanHeight(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsCSpace(text[pos])) {
    ++pos;
  }
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // from_chars takes no sign of its own here: a second sign is not a number.
  if (pos == text.size() || text[pos] == '+' || text[pos] == '-') {
    return {};
  }
  // from_chars finds where the decimal number ends; it leaves the value unset when the number
  // is out of range. The value is then the C library's: infinity for "1e999", zero or a
  // denormal for tiny numbers, exactly as strtod gives them, with their sign.
  double ignored = 0.0;
  const char* first = text.data() + pos;
  const auto result =
      std::from_chars(first, text.data() + text.size(), ignored, std::chars_format::general);
  if (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) {
    return {};
  }
  double value = CStrtod(std::string(first, result.ptr));
  if (negative) {
    value = -value;
  }
  const float narrowed = static_cast<float>(value);
  if (!std::isfinite(value) || !std::isfinite(narrowed)) {
    return {ScanResult::Kind::kNotFinite, 0.0f};
  }
  return {ScanResult::Kind::kNumber, narrowed};
}

std::string FormatForEdit(float value) {
  return ToChars(static_cast<double>(value), std::chars_format::general, 6);
}

std::string FormatFixed(float value) {
  return ToChars(static_cast<double>(value), std::chars_format::fixed, 6);
}

}  // namespace heighttext
