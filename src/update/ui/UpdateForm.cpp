#include "update/ui/UpdateForm.h"

#include "catalog/DatabaseUtils.h"
#include "foundation/AppPaths.h"
#include "foundation/Msg.h"
#include "foundation/ui/WindowMessages.h"
#include "update/UpdateMessages.h"
#include "update/UpdateServerUrl.h"
#include "update/UpdateThread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QVBoxLayout>

namespace quendra {

namespace {

constexpr int kClientWidth = 408, kClientHeight = 297;
constexpr int kModalResultCancel = 2;

// Where the window opens: centred on the active window, else on the screen.
QPoint CentredPosition(QWidget* owner) {
    QWidget* anchor = owner ? owner : QApplication::activeWindow();
    const QRect area =
        anchor ? anchor->frameGeometry() : QGuiApplication::primaryScreen()->availableGeometry();
    return area.center() - QPoint(kClientWidth / 2, kClientHeight / 2);
}

std::string SummaryText(bool failed, int itemsModified) {
    return std::string(failed ? "Update failed!" : "Update complete!") + "\rItems modified - " +
           std::to_string(itemsModified);
}

} // namespace

TfrmUpdate::TfrmUpdate(QWidget* owner, const std::string& connectionString,
                       const std::string& baseUrl)
    : TProgramForm(owner, {"frmUpdate", "Update", QRect(0, 0, kClientWidth, kClientHeight)},
                   FormPlacement::CreateWithPlacement(false, false)) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    move(CentredPosition(owner));

    gbUpdateStatus = new QGroupBox("Update Status", this);
    gbUpdateStatus->setObjectName("gbUpdateStatus");
    gbUpdateStatus->setGeometry(7, 32, 393, 228);
    meStatus = new QPlainTextEdit(gbUpdateStatus);
    meStatus->setObjectName("meStatus");
    meStatus->setReadOnly(true);
    // Failure lines carry the server's address and the reason: wrap them
    // rather than hide their end behind a scroll bar.
    meStatus->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    pbNames = new QProgressBar(gbUpdateStatus);
    pbNames->setObjectName("pbNames");
    pbNames->setRange(0, 1);
    pbNames->setValue(0);
    pbNames->setTextVisible(true);
    auto* layout = new QVBoxLayout(gbUpdateStatus);
    layout->addWidget(meStatus, 1);
    layout->addWidget(pbNames);

    btnCancel = new QPushButton("Stop", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(322, 267, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmUpdate::suitempbtnCancelClick);

    // FormCreate: the worker waits until the window is on screen.
    Worker = std::make_unique<TUpdateThread>(this, connectionString, baseUrl);
}

TfrmUpdate::~TfrmUpdate() = default; // the worker's destructor waits for it

void TfrmUpdate::FormShow() {
    PostWindowMessage(this, WM_AFTERSHOW);
}

bool TfrmUpdate::event(QEvent* event) {
    switch (static_cast<int>(event->type())) {
    case WM_AFTERSHOW:
        if (!workerStarted_ && Worker) {
            workerStarted_ = true;
            Worker->start();
        }
        return true;
    case WM_UPDATE_STATUS:
        AddStatusLine(static_cast<UpdateStatusEvent*>(event)->text);
        return true;
    case WM_UPDATE_PROGRESS: {
        const auto* progress = static_cast<UpdateProgressEvent*>(event);
        ShowProgress(progress->progressCount, progress->changedCount);
        return true;
    }
    case WM_UPDATE_RESULT: {
        const auto* result = static_cast<UpdateResultEvent*>(event);
        ItemsModified = result->modifiedCount;
        UpdateFailed = result->failed;
        return true;
    }
    case WM_UPDATE_CLOSE:
        if (!closing_)
            close();
        return true;
    default:
        return TProgramForm::event(event);
    }
}

void TfrmUpdate::AddStatusLine(const std::string& text) {
    meStatus->appendPlainText(QString::fromStdString(text));
    // A new step: the bar waits for that step's first stored row.
    pbNames->setRange(0, 1);
    pbNames->setValue(0);
}

// The last log line keeps its text up to the first "..." and gets the count
// behind it, replacing the count of the previous message.
void TfrmUpdate::ShowProgress(int progressCount, int changedCount) {
    pbNames->setRange(0, std::max(changedCount, 1));
    pbNames->setValue(std::min(progressCount, std::max(changedCount, 1)));
    QTextDocument* document = meStatus->document();
    if (document->isEmpty())
        return;
    const QTextBlock last = document->lastBlock();
    const qsizetype dots = last.text().indexOf("...");
    if (dots < 0)
        return;
    QTextCursor cursor(last);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(last.text().left(dots + 3) + " " + QString::number(progressCount));
}

void TfrmUpdate::suitempbtnCancelClick() {
    if (Worker)
        Worker->Stop();
    SetModalResult(kModalResultCancel);
}

// FormClose. Closing the window in any way stops the worker as the Stop
// button does: waiting here for a request to a silent server would freeze
// the program.
void TfrmUpdate::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    if (Worker) {
        Worker->Stop();
        Worker->wait();
    }
    // Every line and the result the worker posted before it ended.
    QCoreApplication::sendPostedEvents(this);
    summary_ = SummaryText(UpdateFailed, ItemsModified);
    if (UpdateFailed)
        ShowError(summary_);
    else
        ShowInfo(summary_);
    event->accept();
}

void RunUpdate() {
    TfrmUpdate form(nullptr, MakeConnectionString(DatabaseFileName), UpdateServerUrl());
    form.ShowModal();
}

} // namespace quendra
