// A titled panel whose title button folds it to its title bar and back.
#pragma once

#include <QFrame>

class QToolButton;

namespace quendra {

class TFoldPanel : public QFrame {
    Q_OBJECT
public:
    TFoldPanel(const QString& caption, int unfoldedHeight, QWidget* parent);

    QWidget* Body() const { return body_; }
    bool Folded() const { return folded_; }
    void SetFolded(bool folded);
    QToolButton* FoldButton() const { return title_; }

signals:
    void Resized();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* title_;
    QWidget* body_;
    int unfoldedHeight_;
    bool folded_ = false;
};

} // namespace quendra
