/*
 * Builds the program's icon from icon.png in the image folder that FindFilePlaces picks for the
 * executable's directory, or else paints a measuring rod at 16, 32 and 48 pixels, from which QIcon
 * picks the nearest size for each use.
 */
#include "platform/qt/ProgramIcon.h"

#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include "platform/FilePlaces.h"

namespace platform::qt {

namespace {

// A measuring rod: a dark tile with a light scale and a few tick marks.
QPixmap DrawStandInIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x20, 0x40, 0x70));
  painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
  const qreal rodLeft = size * 0.35;
  const qreal rodWidth = size * 0.3;
  painter.setBrush(QColor(0xf0, 0xd0, 0x40));
  painter.drawRect(QRectF(rodLeft, size * 0.1, rodWidth, size * 0.8));
  // At size 16 the pen is 1 px wide, at 48 it is 2 px.
  painter.setPen(QPen(QColor(0x20, 0x20, 0x20), size / 32.0 + 0.5));
  for (int tick = 1; tick < 8; ++tick) {
    const qreal y = size * 0.1 + tick * size * 0.1;
    // Ticks lie at tenths from 0.2 to 0.8 of the height; even ones are longer, at size 32 6.72 px
    // against 3.84 px.
    const qreal length = (tick % 2 == 0) ? rodWidth * 0.7 : rodWidth * 0.4;
    painter.drawLine(QPointF(rodLeft, y), QPointF(rodLeft + length, y));
  }
  return pixmap;
}

}  // namespace

QIcon LoadProgramIconFrom(const std::string& moduleDirectory) {
  // An empty directory skips the file lookup.
  if (!moduleDirectory.empty()) {
    const QPixmap file(QString::fromStdString(
        platform::FindFilePlaces(moduleDirectory).imageDirectory + "icon.png"));
    if (!file.isNull()) {
      return QIcon(file);
    }
  }
  QIcon icon;
  for (int size : {16, 32, 48}) {
    icon.addPixmap(DrawStandInIcon(size));
  }
  return icon;
}

}  // namespace platform::qt
