// Drawing the operator's status line and the veil over a picture that is no longer live. The
// line's glyphs come from one picture compiled into the program (made by tools/ from the
// message texts with the IPAGothic font), uploaded once into a texture of the rendering
// context and drawn one texel to one window pixel, so the text is crisp at any canvas size and
// needs no font at run time.
#include <GL/gl.h>

#include <string>
#include <string_view>

#include "app/MeziroDlg.h"
#include "display/StatusGlyphLayout.h"
#include "display/StatusGlyphsResource.h"

namespace {

// Space above and below the text inside the band, and before the first glyph.
constexpr std::int32_t kBandPadding = 6;
constexpr std::int32_t kTextLeft = 12;
constexpr float kBandOpacity = 0.7f;
constexpr float kVeilOpacity = 0.55f;

// The glyph picture's pixels, after its PGM header; null when the compiled-in file is not the
// picture the glyph table describes.
const std::uint8_t* GlyphPixels() {
  const std::span<const std::uint8_t> file = StatusGlyphsResource();
  const std::string header = "P5\n" + std::to_string(display::kStatusGlyphsWidth) + " " +
                             std::to_string(display::kStatusGlyphsHeight) + "\n255\n";
  const std::size_t pixels =
      std::size_t{display::kStatusGlyphsWidth} * std::size_t{display::kStatusGlyphsHeight};
  if (file.size() != header.size() + pixels ||
      std::string_view(reinterpret_cast<const char*>(file.data()), header.size()) != header) {
    return nullptr;
  }
  return file.data() + header.size();
}

void FillRectangle(std::int32_t right, std::int32_t bottom, float opacity) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(0.0f, 0.0f, 0.0f, opacity);
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(right, 0);
  glVertex2i(right, bottom);
  glVertex2i(0, bottom);
  glEnd();
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glDisable(GL_BLEND);
}

}  // namespace

void CMeziroDlg::DimPicture(std::int32_t cw, std::int32_t ch) {
  FillRectangle(cw, ch, kVeilOpacity);
}

void CMeziroDlg::DrawStatusLine(std::int32_t cw) {
  FillRectangle(cw, display::kStatusLineHeight + 2 * kBandPadding, kBandOpacity);

  if (m_statusGlyphTexture == 0) {
    const std::uint8_t* pixels = GlyphPixels();
    if (pixels == nullptr) {
      return;
    }
    glGenTextures(1, &m_statusGlyphTexture);
    glBindTexture(GL_TEXTURE_2D, m_statusGlyphTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, display::kStatusGlyphsWidth,
                 display::kStatusGlyphsHeight, 0, GL_ALPHA, GL_UNSIGNED_BYTE, pixels);
  }
  glBindTexture(GL_TEXTURE_2D, m_statusGlyphTexture);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  const float texelU = 1.0f / static_cast<float>(display::kStatusGlyphsWidth);
  const float texelV = 1.0f / static_cast<float>(display::kStatusGlyphsHeight);
  const std::int32_t top = kBandPadding;
  const std::int32_t bottom = top + display::kStatusLineHeight;
  std::int32_t pen = kTextLeft;
  glBegin(GL_QUADS);
  for (std::size_t at = 0; at < m_statusText.size() && pen < cw;) {
    const display::StatusGlyph& glyph = display::NextStatusGlyph(m_statusText, at);
    const float u0 = static_cast<float>(glyph.x) * texelU;
    const float u1 = static_cast<float>(glyph.x + glyph.width) * texelU;
    const float v0 = static_cast<float>(glyph.y) * texelV;
    const float v1 = static_cast<float>(glyph.y + display::kStatusLineHeight) * texelV;
    const std::int32_t right = pen + glyph.width;
    glTexCoord2f(u0, v0);
    glVertex2i(pen, top);
    glTexCoord2f(u1, v0);
    glVertex2i(right, top);
    glTexCoord2f(u1, v1);
    glVertex2i(right, bottom);
    glTexCoord2f(u0, v1);
    glVertex2i(pen, bottom);
    pen = right;
  }
  glEnd();
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
}
