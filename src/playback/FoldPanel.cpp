/*
 * A collapsible frame. A click on the title button toggles SetFolded, which hides the body and
 * sets the frame to the 18-pixel title bar or back to the height given at construction.
 * resizeEvent then lays the button across the top and the body below it, and emits Resized.
 */
#include "playback/FoldPanel.h"

#include <QToolButton>

namespace quendra {
namespace {
constexpr int kTitleHeight = 18;
}

TFoldPanel::TFoldPanel(const QString& caption, int unfoldedHeight, QWidget* parent)
    : QFrame(parent), title_(new QToolButton(this)), body_(new QWidget(this)),
      unfoldedHeight_(unfoldedHeight) {
    title_->setText(caption);
    title_->setArrowType(Qt::DownArrow);
    title_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    title_->setAutoRaise(true);
    title_->setFocusPolicy(Qt::NoFocus);
    connect(title_, &QToolButton::clicked, this, [this] { SetFolded(!folded_); });
    resize(width(), unfoldedHeight_);
}

void TFoldPanel::SetFolded(bool folded) {
    folded_ = folded;
    title_->setArrowType(folded ? Qt::RightArrow : Qt::DownArrow);
    body_->setVisible(!folded);
    resize(width(), folded ? kTitleHeight : unfoldedHeight_);
}

void TFoldPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    title_->setGeometry(0, 0, width(), kTitleHeight);
    // qMax keeps the body height from going negative when the frame is shorter than the title bar;
    // folded at 18 pixels, the body gets 0.
    body_->setGeometry(0, kTitleHeight, width(), qMax(0, height() - kTitleHeight));
    emit Resized();
}

} // namespace quendra
