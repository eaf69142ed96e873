/*
 * Paints the four 16 x 16 menu icons at run time, in array order: a play triangle, a globe, a
 * filled star, and an outlined star struck through.
 */
#include "StreamIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace quendra {

namespace {

QIcon Draw(const std::function<void(QPainter&)>& paint) {
    QPixmap pixmap(16, 16);
    // Transparent, so only the shape shows against any menu colour.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    return QIcon(pixmap);
}

QPainterPath Star() {
    QPainterPath path;
    // Ten corners alternating outer radius 7 and inner radius 3.2, 36 degrees apart, starting
    // straight up from the centre (8, 8.5).
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 ? 3.2 : 7.0;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(8 + radius * std::cos(angle), 8.5 + radius * std::sin(angle));
        // The first corner starts the path; closeSubpath joins the tenth back to it.
        i ? path.lineTo(point) : path.moveTo(point);
    }
    path.closeSubpath();
    return path;
}

} // namespace

std::array<QIcon, 4> MakeStreamIcons() {
    return {
        Draw([](QPainter& p) {
            p.setPen(QColor("#1E6B2F"));
            p.setBrush(QColor("#3CB45A"));
            p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
        }),
        Draw([](QPainter& p) {
            p.setPen(QPen(QColor("#1D5FA8"), 1.2));
            p.setBrush(QColor("#CFE3F8"));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            // A narrow ellipse inside the circle and a horizontal line through its middle draw a
            // meridian and the equator.
            p.drawEllipse(QRectF(5, 1.5, 6, 13));
            p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        }),
        Draw([](QPainter& p) {
            p.setPen(QColor("#B8860B"));
            p.setBrush(QColor("#FFD34D"));
            p.drawPath(Star());
        }),
        Draw([](QPainter& p) {
            p.setPen(QColor("#8A8A8A"));
            p.setBrush(Qt::NoBrush);
            p.drawPath(Star());
            p.setPen(QPen(QColor("#C0392B"), 1.8));
            // A thick red diagonal from lower left to upper right, drawn over the empty star.
            p.drawLine(QPointF(3, 13), QPointF(13, 3));
        }),
    };
}

} // namespace quendra
