// sbMain: a status bar of six panels side by side, each with its own width
// and text; a panel wider than the space left is cut off at the right.
#pragma once

#include <QWidget>

#include <array>

class QLabel;

namespace quendra {

class TStatusPanels : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelCount = 6;

    explicit TStatusPanels(QWidget* parent = nullptr);

    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    int PanelWidth(int index) const { return widths_[index]; }
    void SetPanelWidth(int index, int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    std::array<QLabel*, kPanelCount> panels_{};
    std::array<int, kPanelCount> widths_{};
};

} // namespace quendra
