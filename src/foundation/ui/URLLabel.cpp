#include "foundation/ui/URLLabel.h"

#include "foundation/ui/Desktop.h"

#include <QMouseEvent>
#include <QStyle>

namespace quendra {

TURLLabel::TURLLabel(const QString& text, const QString& link, QWidget* parent)
    : QLabel(text, parent), link_(link) {
    setProperty("link", true);
    setWordWrap(true);
    setCursor(Qt::PointingHandCursor);
}

void TURLLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    if (link_.trimmed().isEmpty())
        return;
    OpenURL(link_.toStdString());
    emit Opened(link_);
}

void TURLLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    SetHot(true);
}

void TURLLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    SetHot(false);
}

// The red hover colour overrides the skin's link colour for as long as the
// mouse stays over the label.
void TURLLabel::SetHot(bool hot) {
    setStyleSheet(hot ? "color: red; text-decoration: underline;" : QString());
}

} // namespace quendra
