/*
 * Gives the engines a native child window that Qt never paints, and turns plain panels into black
 * native hosts. A child surface follows its parent's size through an event filter on the parent,
 * so it needs no layout.
 */
#include "playback/VideoSurface.h"

#include <QEvent>
#include <QPalette>

namespace quendra {

VideoSurface::VideoSurface(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setAttribute(Qt::WA_NativeWindow);
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // Only a child surface tracks its parent; a top-level one keeps whatever geometry it is given.
    if (parent && !isWindow()) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
}

bool VideoSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void MakeHostPanel(QWidget* panel) {
    panel->setAttribute(Qt::WA_DontCreateNativeAncestors);
    panel->setAttribute(Qt::WA_NativeWindow);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::black);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    // winId creates the native window now, so its id exists before an engine asks for it.
    panel->winId();
}

} // namespace quendra
