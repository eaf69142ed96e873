/*
 * Draws the toolbar icons as antialiased outlines in one dark blue on a transparent 31 x 31
 * pixmap, chosen by index.
 */
#include "playback/ToolbarImages.h"

#include <QPainter>
#include <QPixmap>

namespace quendra {

QIcon ToolbarImage(int index) {
    QPixmap pixmap(31, 31);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 70, 120), 2.5));
    p.setBrush(Qt::NoBrush);
    // Indexes 0 and 1 share the magnifier and its minus; only 0 adds the vertical stroke that
    // makes it a plus. Index 3, and any other value, draws the screen.
    switch (index) {
    case 0: // a magnifier with a plus
    case 1: // a magnifier with a minus
        p.drawEllipse(QRectF(4, 4, 17, 17));
        p.drawLine(QPointF(19, 19), QPointF(27, 27));
        p.drawLine(QPointF(8, 12.5), QPointF(17, 12.5));
        if (index == 0)
            p.drawLine(QPointF(12.5, 8), QPointF(12.5, 17));
        break;
    case 2: // a 4 : 3 frame with arrows to its corners
        p.drawRect(QRectF(3, 6, 25, 19));
        p.drawLine(QPointF(9, 11), QPointF(22, 20));
        p.drawLine(QPointF(9, 20), QPointF(22, 11));
        break;
    default: // a screen
        p.drawRect(QRectF(3, 4, 25, 18));
        p.drawLine(QPointF(15.5, 22), QPointF(15.5, 27));
        p.drawLine(QPointF(9, 27), QPointF(22, 27));
        p.fillRect(QRectF(6, 7, 19, 12), QColor(40, 70, 120));
        break;
    }
    return QIcon(pixmap);
}

} // namespace quendra
