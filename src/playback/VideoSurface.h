// A native window that Qt never paints, for an engine to draw the picture
// into. As a child it keeps covering its parent's whole client area.
#pragma once

#include <QWidget>

namespace quendra {

class VideoSurface : public QWidget {
    Q_OBJECT
public:
    explicit VideoSurface(QWidget* parent, Qt::WindowFlags flags = {});

    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {}
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Makes a plain panel the host of a picture: black, with a native window of
// its own that the engines can draw into or reparent, without making its
// ancestors native.
void MakeHostPanel(QWidget* panel);

} // namespace quendra
