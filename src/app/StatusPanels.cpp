/*
 * Six labels are laid out left to right by Arrange from widths_. The constructor seeds it with
 * 203, 70, 70, 70, 70 and 50, and SetPanelWidth changes it; each width change and each resize lays
 * the labels out again.
 */
#include "StatusPanels.h"

#include <QLabel>

#include <algorithm>

namespace quendra {

TStatusPanels::TStatusPanels(QWidget* parent) : QWidget(parent) {
    setObjectName("sbMain");
    setProperty("statusBar", true);
    setAttribute(Qt::WA_StyledBackground, true);
    const std::array<const char*, kPanelCount> texts = {
        "", "Country", "Language", "Station Type", "Genre", "Player"};
    widths_ = {203, 70, 70, 70, 70, 50};
    for (int i = 0; i < kPanelCount; ++i) {
        panels_[i] = new QLabel(texts[i], this);
        panels_[i]->setObjectName(QString("sbMainPanel%1").arg(i));
    }
    // Tall enough for one line of label text plus 6 pixels.
    setFixedHeight(panels_[0]->sizeHint().height() + 6);
    Arrange();
}

QString TStatusPanels::PanelText(int index) const {
    return panels_[index]->text();
}

void TStatusPanels::SetPanelText(int index, const QString& text) {
    panels_[index]->setText(text);
}

void TStatusPanels::SetPanelWidth(int index, int width) {
    widths_[index] = width;
    Arrange();
}

void TStatusPanels::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

void TStatusPanels::Arrange() {
    int left = 0;
    for (int i = 0; i < kPanelCount; ++i) {
        // A negative width, such as LayoutPanels computes for a very narrow bar, counts as 0.
        const int width = std::max(0, widths_[i]);
        // One pixel down and one pixel shorter, which leaves a top line of the bar's own
        // background.
        panels_[i]->setGeometry(left, 1, width, height() - 1);
        left += width;
    }
}

} // namespace quendra
