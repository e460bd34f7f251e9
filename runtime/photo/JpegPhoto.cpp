#include "runtime/photo/JpegPhoto.h"

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/StopSignals.h"

namespace photo {

namespace {

static_assert(sizeof(Pixel) == 3, "decoded rows are written straight into the pixels");

// libjpeg reports an error by calling error_exit, which must not return: it jumps back to the
// setjmp of the step that runs. Warnings (a damaged but decodable file) stay silent.
struct JpegErrors {
  jpeg_error_mgr manager;  // first, so that the library's pointer to it is a pointer to this
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Called by libjpeg as it goes through the file: before every scan's rows and between rows.
struct JpegProgress {
  jpeg_progress_mgr manager;  // first, for the same reason
  bool tooManyScans = false;
  bool stopped = false;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void OnJpegMessage(j_common_ptr, int) {}

void OnJpegProgress(j_common_ptr cinfo) {
  JpegProgress* progress = reinterpret_cast<JpegProgress*>(cinfo->progress);
  const j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->input_scan_number > kMaxJpegScans) {
    progress->tooManyScans = true;
  } else if (platform::StopSignals::Received() != 0) {
    progress->stopped = true;
  } else {
    return;
  }
  OnJpegError(cinfo);
}

// The decoder's state, freed on every way out.
class JpegDecoder {
 public:
  explicit JpegDecoder(std::string_view bytes) {
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    errors.message[0] = '\0';
    progress.manager.progress_monitor = OnJpegProgress;
    m_bytes = bytes;
  }
  ~JpegDecoder() {
    if (m_created) jpeg_destroy_decompress(&cinfo);
  }
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // The libjpeg steps run in member functions that hold no C++ object, so that an error's jump
  // skips no destructor. Each returns false when libjpeg reported an error.

  // Reads the markers up to the first scan and works out the size of the decoded picture,
  // which is what the pixel memory will be allocated for.
  bool ReadHeader() {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&cinfo);
    m_created = true;
    cinfo.progress = &progress.manager;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(m_bytes.data()),
                 static_cast<unsigned long>(m_bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&cinfo);
    return true;
  }

  // Decodes every row into out (rowBytes apart). The trailer after the last row is not read:
  // nothing in it is needed, and a file could hold any number of scans there.
  bool ReadRows(std::uint8_t* out, std::size_t rowBytes) {
    if (setjmp(errors.jump)) return false;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = out + cinfo.output_scanline * rowBytes;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    return true;
  }

  // What went wrong in the step that returned false.
  std::string Failure() const {
    if (progress.tooManyScans) {
      return "the picture has more than " + std::to_string(kMaxJpegScans) + " progressive scans";
    }
    if (progress.stopped) return "stopped by a signal";
    return std::string("not a readable JPEG picture (") + errors.message + ")";
  }

  jpeg_decompress_struct cinfo{};
  JpegErrors errors{};
  JpegProgress progress{};

 private:
  std::string_view m_bytes;
  bool m_created = false;
};

}  // namespace

Picture DecodeJpeg(std::string_view bytes) {
  JpegDecoder decoder(bytes);
  if (!decoder.ReadHeader()) throw std::runtime_error(decoder.Failure());
  const JDIMENSION width = decoder.cinfo.output_width;
  const JDIMENSION height = decoder.cinfo.output_height;
  if (width == 0 || height == 0 || width > kMaxPhotoSide || height > kMaxPhotoSide) {
    throw std::runtime_error("the picture is " + std::to_string(width) + " x " +
                             std::to_string(height) + " pixels; photos up to " +
                             std::to_string(kMaxPhotoSide) + " x " + std::to_string(kMaxPhotoSide) +
                             " are taken");
  }
  if (decoder.cinfo.output_components != 3) {
    throw std::runtime_error("not a colour or grey JPEG picture");
  }
  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.pixels.resize(std::size_t{width} * height);
  if (!decoder.ReadRows(reinterpret_cast<std::uint8_t*>(picture.pixels.data()),
                        std::size_t{width} * sizeof(Pixel))) {
    throw std::runtime_error(decoder.Failure());
  }
  return picture;
}

}  // namespace photo
