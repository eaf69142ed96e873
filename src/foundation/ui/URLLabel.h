// A link label: underlined link-coloured text, red while the mouse is over
// it, a hand cursor, and a click opens its link through OpenURL (nothing when
// the link is blank).
#pragma once

#include <QLabel>

namespace quendra {

class TURLLabel : public QLabel {
    Q_OBJECT
public:
    TURLLabel(const QString& text, const QString& link, QWidget* parent = nullptr);
    const QString& Link() const { return link_; }

signals:
    void Opened(const QString& link);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void SetHot(bool hot);
    QString link_;
};

} // namespace quendra
