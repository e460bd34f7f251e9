/*
 * Provides the OpenGL surface inside a Qt widget: Attach wraps a CanvasWindow in a window
 * container, SetupPixelFormat creates the native window, CreateContext makes a context for it, and
 * MakeCurrent, SwapBuffers and DoneCurrent frame each drawing. Each swap first copies the frame
 * into memory, so that when the window is exposed again while nothing draws, RepaintLastPicture
 * shows that copy. Detach drops the context and the copy.
 */
#include "platform/qt/QtCanvas.h"

#include <GL/gl.h>

#include <QOpenGLContext>
#include <cmath>

#include "platform/qt/CanvasWindow.h"

namespace platform::qt {

QtCanvas::QtCanvas() = default;

QtCanvas::~QtCanvas() {
  // The container and window are not deleted here; their Qt parent owns them.
  Detach();
}

QSurfaceFormat QtCanvas::RequestedFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  format.setRedBufferSize(8);
  format.setGreenBufferSize(8);
  format.setBlueBufferSize(8);
  format.setDepthBufferSize(32);
  return format;
}

QWidget* QtCanvas::Attach(QWidget* owner) {
  // The context and picture of an earlier window are dropped first.
  Detach();
  auto* window = new CanvasWindow([this] { RepaintLastPicture(); });
  window->setSurfaceType(QSurface::OpenGLSurface);
  window->setFormat(RequestedFormat());
  // Mouse and keyboard go to the dialog underneath: its context menu, Enter and Esc must
  // work wherever the pointer is.
  window->setFlags(window->flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
  QWidget* container = QWidget::createWindowContainer(window, owner);
  // With no focus on the container either, keys stay with the dialog.
  container->setFocusPolicy(Qt::NoFocus);
  m_window = window;
  m_container = container;
  return container;
}

void QtCanvas::Detach() {
  DeleteContext();
  m_lastPicture.clear();
  m_lastPictureSize = {};
  m_hasDeviceContext = false;
  m_window = nullptr;
  m_container = nullptr;
}

bool QtCanvas::IsAttached() {
  return !m_window.isNull();
}

void QtCanvas::GetDeviceContext() {
  // Only records that drawing is allowed while a window is attached.
  m_hasDeviceContext = IsAttached();
}

void QtCanvas::ReleaseDeviceContext() {
  m_hasDeviceContext = false;
}

bool QtCanvas::SetupPixelFormat() {
  if (!m_window) {
    return false;
  }
  // The format can only be chosen before the native window exists.
  if (!m_window->handle()) {
    m_window->setFormat(RequestedFormat());
    // Makes the native window now, so a context can be made before the window is shown.
    m_window->create();
  }
  return m_window->handle() != nullptr;
}

void QtCanvas::CreateContext() {
  DeleteContext();
  if (!m_window || !m_window->handle()) {
    return;
  }
  auto context = std::make_unique<QOpenGLContext>();
  context->setFormat(m_window->requestedFormat());
  // On failure m_context stays null and MakeCurrent keeps returning false.
  if (context->create()) {
    m_context = std::move(context);
  }
}

void QtCanvas::DeleteContext() {
  if (!m_context) {
    return;
  }
  // Only this context is released, so another one current on this thread is left alone.
  if (QOpenGLContext::currentContext() == m_context.get()) {
    m_context->doneCurrent();
  }
  m_context.reset();
}

bool QtCanvas::MakeCurrent() {
  if (!m_context || !m_window || !m_window->handle()) {
    return false;
  }
  return m_context->makeCurrent(m_window);
}

void QtCanvas::DoneCurrent() {
  if (m_context) {
    m_context->doneCurrent();
  }
}

void QtCanvas::SwapBuffers() {
  // Swapping a window that is not on screen (minimised, not yet mapped) is not allowed.
  if (!m_context || !m_window || !m_window->isExposed()) {
    return;
  }
  // Kept before the swap: afterwards the back buffer's contents are undefined.
  const ClientSize size = GetClientSize();
  if (size.width > 0 && size.height > 0) {
    // Four bytes per pixel: an 800 x 600 canvas keeps 1,920,000 bytes.
    m_lastPicture.resize(static_cast<std::size_t>(size.width) * size.height * 4);
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, m_lastPicture.data());
    m_lastPictureSize = size;
  }
  m_context->swapBuffers(m_window);
}

void QtCanvas::RepaintLastPicture() {
  const ClientSize size = GetClientSize();
  // Skipped when nothing is saved, the size changed since saving, or this context is already
  // current on the thread, since making it current and releasing it here would cut into that use.
  if (!m_context || !m_window || m_lastPicture.empty() || size.width != m_lastPictureSize.width ||
      size.height != m_lastPictureSize.height ||
      QOpenGLContext::currentContext() == m_context.get() || !m_context->makeCurrent(m_window)) {
    return;
  }
  // Every state this changes is put back: the next frame finds what the last one left.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glViewport(0, 0, size.width, size.height);
  // With identity matrices (-1, -1) is the lower-left corner, where glReadPixels also began, so
  // rows come back in saved order.
  glRasterPos2f(-1.0f, -1.0f);
  glDrawPixels(size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, m_lastPicture.data());
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
  m_context->swapBuffers(m_window);
  // Leaves no context current, as it was on entry.
  m_context->doneCurrent();
}

ClientSize QtCanvas::GetClientSize() {
  if (!m_window) {
    return {};
  }
  // At ratio 1.5 a 400 x 300 window has 600 x 450 pixels.
  const qreal ratio = m_window->devicePixelRatio();
  return {static_cast<int>(std::lround(m_window->width() * ratio)),
          static_cast<int>(std::lround(m_window->height() * ratio))};
}

void QtCanvas::MoveWindow(int x, int y, int width, int height) {
  if (m_container) {
    // Does nothing while no container is attached.
    m_container->setGeometry(x, y, width, height);
  }
}

}  // namespace platform::qt
