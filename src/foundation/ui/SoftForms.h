// TSoftForm: the base of every application window. It puts a window back
// where it was (state, position and size from AppRegistry, key
// "Forms/WND_" + form name + "/Size") when it is made, stores the placement
// again when it is destroyed, and lets Escape close the window.
//
// Bounds are always the window's outer rectangle, frame included, in screen
// coordinates ("Left", "Top", "Width", "Height"); "WindowState" is 0 normal,
// 1 minimised, 2 maximised.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <string>

class QEventLoop;

namespace quendra {

// What the window's design fixes before the placement is restored.
struct FormDesign {
    QString name;    // form name: object name and registry key part ("frmMain")
    QString caption; // window title
    QRect bounds;    // designed outer rectangle (left, top, width, height)
};

// How a window treats its stored placement. The default is the ordinary
// constructor (restore and store everything); CreateWithPlacement picks the
// two flags explicitly, usually both false for windows that never remember.
struct FormPlacement {
    bool savePosition = true;
    bool saveSize = true;
    bool explicitFlags = false;

    static FormPlacement CreateWithPlacement(bool savePosition, bool saveSize) {
        return {savePosition, saveSize, true};
    }
};

enum class FormWindowState { Normal = 0, Minimized = 1, Maximized = 2 };

class TSoftForm : public QWidget {
    Q_OBJECT
public:
    // owner: the window that owns this one (it stays a top-level window).
    TSoftForm(QWidget* owner, const FormDesign& design, FormPlacement placement = {});
    ~TSoftForm() override;

    bool CloseOnEscape = true;
    bool SavePosition = true;
    bool SaveSize = true;
    std::string PlacementMarker; // "True" when made by CreateWithPlacement

    const QString& FormName() const { return design_.name; }
    const QRect& DesignedBounds() const { return design_.bounds; }

    FormWindowState WindowState() const;
    void SetWindowState(FormWindowState state);

    // Outer rectangle (frame included) and moving the window by it.
    QRect WindowRect() const;
    void MoveWindow(const QRect& outer);

    // Shows the window application-modal and returns when it has been closed
    // or hidden, with the result set by SetModalResult (0 when none).
    int ShowModal();
    void SetModalResult(int result); // closes the window, as a dialog button does
    int ModalResult() const { return modalResult_; }

    std::string PlacementKey() const; // "Forms/WND_" + form name + "/Size"

protected:
    // Runs each time the window becomes visible from the program (not when it
    // is restored from the task bar): the window's show handler.
    virtual void FormShow() {}

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RestorePlacement();
    void StorePlacement();
    void FixOuterSize();

    FormDesign design_;
    int modalResult_ = 0;
    QEventLoop* modalLoop_ = nullptr;
    QSize pendingOuterSize_; // outer size to re-apply once the frame is known
};

// The window state as the store keeps it: only the lowest byte counts, and a
// value other than 1 or 2 there means normal.
FormWindowState WindowStateFromStored(int stored);

} // namespace quendra
