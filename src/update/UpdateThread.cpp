#include "update/UpdateThread.h"

#include "catalog/DatabaseUtils.h"
#include "update/CatalogUpdate.h"
#include "update/UpdateMessages.h"

#include <QCoreApplication>

namespace quendra {

namespace {

// Posts to the window; the event, and the text inside it, belong to the
// receiver from then on.
class PostingReporter : public UpdateReporter {
public:
    explicit PostingReporter(QObject* window) : window_(window) {}
    void PostStatus(const std::string& text) override {
        QCoreApplication::postEvent(window_, new UpdateStatusEvent(text));
    }
    void PostProgress(int progressCount, int changedCount) override {
        QCoreApplication::postEvent(window_, new UpdateProgressEvent(progressCount, changedCount));
    }

private:
    QObject* window_;
};

} // namespace

TUpdateThread::TUpdateThread(QObject* notifyWindow, std::string connectionString,
                             std::string baseUrl)
    : notifyWindow_(notifyWindow), connectionString_(std::move(connectionString)),
      baseUrl_(std::move(baseUrl)) {}

TUpdateThread::~TUpdateThread() {
    Terminate();
    wait();
}

void TUpdateThread::Stop() {
    Terminate();
    CloseInternetSession(internetSession_);
}

void TUpdateThread::run() {
    // The window outlives the thread (it waits for it when closing), so the
    // pointer read here stays valid for the whole run.
    QObject* window = notifyWindow_.data();
    if (!window)
        return;
    PostingReporter reporter(window);
    UpdateRunResult result;
    try {
        CatalogConnection connection(connectionString_);
        CatalogUpdate update(connection, baseUrl_, reporter, terminated_, internetSession_);
        result = update.Execute();
    } catch (const std::exception& e) {
        // Only the connection's own set-up can get here; the run reports its errors itself.
        reporter.PostStatus(std::string("Update failed: ") + e.what());
        reporter.PostStatus("Update failed!");
        result.failed = true;
    }
    QCoreApplication::postEvent(window, new UpdateResultEvent(result.modifiedCount, result.failed));
    QCoreApplication::postEvent(window, new QEvent(WM_UPDATE_CLOSE));
}

} // namespace quendra
