// The HTTP server's worker pool: a fixed number of threads and a bounded
// queue. When the queue is full the accepting thread waits, so a flood of
// connections waits in the kernel's backlog instead of in our memory.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quendra::server {

class BoundedThreadPool : public httplib::TaskQueue {
public:
    BoundedThreadPool(std::size_t threads, std::size_t queueLimit);
    ~BoundedThreadPool() override;

    void enqueue(std::function<void()> task) override;
    void shutdown() override;

private:
    void Work();

    std::size_t queueLimit_;
    std::mutex mutex_;
    std::condition_variable hasWork_, hasRoom_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

} // namespace quendra::server
