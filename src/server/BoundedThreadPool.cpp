/*
 * Runs httplib tasks on workers that pull from one deque under a single mutex. enqueue waits on
 * hasRoom_ while the deque is full, and Work signals hasRoom_ after each take. shutdown wakes
 * everyone, lets the workers drain the queue and joins them. A second call, such as the
 * destructor's, returns at once.
 */
#include "server/BoundedThreadPool.h"

namespace quendra::server {

// Zero threads or a zero limit become 1, since either would leave enqueue waiting forever.
BoundedThreadPool::BoundedThreadPool(std::size_t threads, std::size_t queueLimit)
    : queueLimit_(queueLimit == 0 ? 1 : queueLimit) {
    if (threads == 0)
        threads = 1;
    threads_.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i)
        threads_.emplace_back([this] { Work(); });
}

BoundedThreadPool::~BoundedThreadPool() {
    shutdown();
}

void BoundedThreadPool::enqueue(std::function<void()> task) {
    std::unique_lock lock(mutex_);
    hasRoom_.wait(lock, [this] { return tasks_.size() < queueLimit_ || stopping_; });
    tasks_.push_back(std::move(task));
    lock.unlock();
    hasWork_.notify_one();
}

void BoundedThreadPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty())
            return;
        stopping_ = true;
    }
    hasWork_.notify_all();
    hasRoom_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
    threads_.clear();
}

void BoundedThreadPool::Work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            hasWork_.wait(lock, [this] { return !tasks_.empty() || stopping_; });
            if (tasks_.empty())
                return; // stopping, and everything queued is done
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Room is signalled before the task runs, so a long task does not hold back the accepting
        // thread.
        hasRoom_.notify_one();
        task();
    }
}

} // namespace quendra::server
