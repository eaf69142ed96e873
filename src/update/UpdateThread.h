// The update worker: runs one catalog update on its own thread and its own
// database connection, and reports to its window only by posted events.
#pragma once

#include "update/InetCommon.h"

#include <QPointer>
#include <QThread>

#include <atomic>
#include <string>

namespace quendra {

class TUpdateThread : public QThread {
    Q_OBJECT
public:
    // notifyWindow receives the WM_UPDATE_* events and WM_UPDATE_CLOSE.
    TUpdateThread(QObject* notifyWindow, std::string connectionString, std::string baseUrl);
    // Sets the terminated flag and waits for the run to end (the Internet
    // session is left to finish its request).
    ~TUpdateThread() override;

    // Window thread: ends the run as soon as the worker notices; a pending
    // request ends at once because the session is closed.
    void Stop();
    // Only the flag, as closing the window does.
    void Terminate() { terminated_.store(true); }
    bool Terminated() const { return terminated_.load(); }

protected:
    void run() override; // Execute

private:
    void PostStatus(const std::string& text);

    QPointer<QObject> notifyWindow_;
    const std::string connectionString_;
    const std::string baseUrl_;
    std::atomic<bool> terminated_{false};
    InternetSessionField internetSession_;
};

} // namespace quendra
