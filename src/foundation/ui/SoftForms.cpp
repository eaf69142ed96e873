#include "foundation/ui/SoftForms.h"

#include "foundation/SoftRegistry.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace quendra {

FormWindowState WindowStateFromStored(int stored) {
    switch (stored & 0xFF) {
    case 1:
        return FormWindowState::Minimized;
    case 2:
        return FormWindowState::Maximized;
    default:
        return FormWindowState::Normal;
    }
}

TSoftForm::TSoftForm(QWidget* owner, const FormDesign& design, FormPlacement placement)
    : QWidget(owner, Qt::Window), design_(design) {
    if (placement.explicitFlags) {
        SavePosition = placement.savePosition;
        SaveSize = placement.saveSize;
        PlacementMarker = "True";
    }
    setObjectName(design.name);
    setWindowTitle(design.caption);
    move(design.bounds.topLeft());
    resize(design.bounds.size());
    RestorePlacement();
    qApp->installEventFilter(this);
}

TSoftForm::~TSoftForm() {
    if (qApp)
        qApp->removeEventFilter(this);
    if (modalLoop_)
        modalLoop_->exit(0);
    StorePlacement();
}

std::string TSoftForm::PlacementKey() const {
    return "Forms/WND_" + design_.name.toStdString() + "/Size";
}

FormWindowState TSoftForm::WindowState() const {
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized)
        return FormWindowState::Minimized;
    if (state & Qt::WindowMaximized)
        return FormWindowState::Maximized;
    return FormWindowState::Normal;
}

void TSoftForm::SetWindowState(FormWindowState state) {
    Qt::WindowStates flags = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == FormWindowState::Minimized)
        flags |= Qt::WindowMinimized;
    else if (state == FormWindowState::Maximized)
        flags |= Qt::WindowMaximized;
    setWindowState(flags);
}

QRect TSoftForm::WindowRect() const {
    return frameGeometry();
}

// Qt places a window by its frame but sizes it by its client area; the frame
// is known only once the window manager has framed the window, so a size
// given while hidden is applied again after the first showing.
void TSoftForm::MoveWindow(const QRect& outer) {
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    move(outer.topLeft());
    resize(outer.size() - frameExtra);
    if (!isVisible())
        pendingOuterSize_ = outer.size();
}

void TSoftForm::FixOuterSize() {
    if (!pendingOuterSize_.isValid() || WindowState() != FormWindowState::Normal)
        return;
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    if (frameGeometry().size() != pendingOuterSize_)
        resize(pendingOuterSize_ - frameExtra);
    pendingOuterSize_ = QSize();
}

void TSoftForm::RestorePlacement() {
    if (!(SavePosition || SaveSize) || !AppRegistry)
        return;
    const std::string key = PlacementKey();
    SetWindowState(WindowStateFromStored(AppRegistry->ReadInteger(key, "WindowState", 0)));
    // A minimised or maximised window keeps its designed bounds as its normal ones.
    if (WindowState() != FormWindowState::Normal)
        return;
    const QRect& designed = design_.bounds;
    int left = designed.left(), top = designed.top();
    int width = designed.width(), height = designed.height();
    if (SavePosition) {
        left = AppRegistry->ReadInteger(key, "Left", left);
        top = AppRegistry->ReadInteger(key, "Top", top);
    }
    if (SaveSize) {
        width = AppRegistry->ReadInteger(key, "Width", width);
        height = AppRegistry->ReadInteger(key, "Height", height);
    }
    MoveWindow(QRect(std::max(0, left), std::max(0, top), width, height));
}

// Stores all of the placement whichever of the two flags is set; in a
// minimised or maximised state only the state, so the normal bounds of an
// earlier close stay for the next normal start.
void TSoftForm::StorePlacement() {
    if (!(SavePosition || SaveSize) || !AppRegistry)
        return;
    const std::string key = PlacementKey();
    const FormWindowState state = WindowState();
    AppRegistry->WriteInteger(key, "WindowState", static_cast<int>(state));
    if (state != FormWindowState::Normal)
        return;
    const QRect outer = WindowRect();
    AppRegistry->WriteInteger(key, "Left", outer.left());
    AppRegistry->WriteInteger(key, "Top", outer.top());
    AppRegistry->WriteInteger(key, "Width", outer.width());
    AppRegistry->WriteInteger(key, "Height", outer.height());
}

int TSoftForm::ShowModal() {
    modalResult_ = 0;
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QPointer<TSoftForm> self(this);
    QEventLoop loop;
    modalLoop_ = &loop;
    if (isVisible())
        loop.exec(QEventLoop::DialogExec);
    if (!self)
        return 0;
    modalLoop_ = nullptr;
    setWindowModality(Qt::NonModal);
    return modalResult_;
}

void TSoftForm::SetModalResult(int result) {
    modalResult_ = result;
    close();
}

bool TSoftForm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Show:
        if (pendingOuterSize_.isValid())
            QTimer::singleShot(0, this, &TSoftForm::FixOuterSize);
        if (!event->spontaneous())
            FormShow();
        break;
    case QEvent::Hide:
        if (modalLoop_ && !event->spontaneous())
            modalLoop_->exit(0);
        break;
    default:
        break;
    }
    return handled;
}

// Escape closes the window when CloseOnEscape is set. The key is looked at on
// its first delivery (to the focused control, or to the window when nothing
// in it has the focus) and is never consumed: the control still gets it.
bool TSoftForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !CloseOnEscape)
        return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != this)
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (target == (focus ? focus : this))
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
}

} // namespace quendra
