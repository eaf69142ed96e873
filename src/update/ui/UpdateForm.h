// The update window: a log of the worker's status lines, a progress bar for
// the current names step, and a Stop button. Shown modally by RunUpdate.
#pragma once

#include "foundation/ui/ProjectForms.h"

#include <memory>
#include <string>

class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace quendra {

class TUpdateThread;

class TfrmUpdate : public TProgramForm {
    Q_OBJECT
public:
    // The worker writes to the catalog at connectionString, fetching from baseUrl.
    TfrmUpdate(QWidget* owner, const std::string& connectionString, const std::string& baseUrl);
    ~TfrmUpdate() override;

    QGroupBox* gbUpdateStatus = nullptr;
    QPlainTextEdit* meStatus = nullptr;
    QProgressBar* pbNames = nullptr;
    QPushButton* btnCancel = nullptr;

    int ItemsModified = 0;
    bool UpdateFailed = false;
    // The summary shown when the window closed ("" before).
    const std::string& Summary() const { return summary_; }

protected:
    void FormShow() override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override; // FormClose

private:
    void suitempbtnCancelClick();
    void AddStatusLine(const std::string& text);
    void ShowProgress(int progressCount, int changedCount);

    std::unique_ptr<TUpdateThread> Worker;
    bool workerStarted_ = false;
    bool closing_ = false;
    std::string summary_;
};

// Shows the update window modally on the program's catalog and update
// server, and frees it when it has closed.
void RunUpdate();

} // namespace quendra
