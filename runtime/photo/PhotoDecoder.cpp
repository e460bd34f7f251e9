/*
 * Picks the decoder from the bytes a photo starts with, and for a file bounds its size both before
 * reading and after, so the decoders never see more than kMaxPhotoFileBytes.
 */
#include "runtime/photo/PhotoDecoder.h"

#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "runtime/photo/JpegPhoto.h"
#include "runtime/photo/PngPhoto.h"

namespace photo {

// Only the leading signature is looked at; an empty or short view matches neither and is refused,
// while a damaged body is left to the chosen decoder to refuse.
Picture DecodePhoto(std::string_view bytes) {
  if (bytes.starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8))) return DecodePng(bytes);
  if (bytes.starts_with("\xFF\xD8")) return DecodeJpeg(bytes);
  throw std::runtime_error("not a JPEG or PNG picture");
}

Picture DecodePhotoFile(const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(file, error);
  if (error) throw std::runtime_error("cannot read the file (" + error.message() + ")");
  // Refused from the size alone, before any buffer is allocated.
  if (bytes > kMaxPhotoFileBytes) throw std::runtime_error("the file is larger than 16 MB");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the file");
  // At most one byte more than taken: a file that grew since its size was read is still
  // refused.
  std::string content(static_cast<std::size_t>(bytes) + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  if (in.bad()) throw std::runtime_error("cannot read the file");
  // A file that shrank since its size was read just gives shorter content, which the decoder then
  // judges.
  content.resize(static_cast<std::size_t>(in.gcount()));
  if (content.size() > kMaxPhotoFileBytes)
    throw std::runtime_error("the file is larger than 16 MB");
  return DecodePhoto(content);
}

}  // namespace photo
