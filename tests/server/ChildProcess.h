// A program really started by a test, its stderr kept in a file; the
// process is ended with SIGTERM (then SIGKILL) and reaped when the object goes.
#pragma once

#include "TestSupport.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// posix_spawn hands the child this process's own environment.
extern char** environ;

namespace quendra::server::test {

// Not copyable, and with copying deleted it has no implicit move either, so callers keep it in
// scope by value or hold it through unique_ptr.
class ChildProcess {
public:
    // args[0] must be a path to the program, since posix_spawn does not search PATH; stdout and
    // stderr go to the two files, created or truncated with mode 0644. Throws when the spawn
    // fails.
    ChildProcess(const std::vector<std::string>& args, const std::string& outFile,
                 const std::string& errFile)
        : errFile_(errFile) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // rc holds the error number itself; argv points into args, which outlives the call.
        int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0)
            throw std::runtime_error("cannot start " + args[0]);
    }
    // Ends the child with SIGTERM, waits up to 10 s, then sends SIGKILL and waits another 10 s;
    // reaping it leaves no zombie. Nothing is sent once Wait has already seen the exit.
    ~ChildProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            if (!WaitExit(std::chrono::seconds(10)))
                kill(pid_, SIGKILL), WaitExit(std::chrono::seconds(10));
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void Signal(int signal) const { kill(pid_, signal); }
    pid_t Pid() const { return pid_; }
    std::string ErrorOutput() const { return ReadFile(errFile_); }

    // Waits until stderr holds text at least `occurrences` times.
    bool WaitForOutput(const std::string& text, int occurrences = 1,
                       std::chrono::seconds timeout = std::chrono::seconds(20)) const {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            std::string out = ErrorOutput();
            int found = 0;
            // Matches may overlap, because each search restarts one byte further on: "aa" counts
            // twice in "aaa". The whole file is read again on every 20 ms poll.
            for (std::size_t at = out.find(text); at != std::string::npos;
                 at = out.find(text, at + 1))
                ++found;
            if (found >= occurrences)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The exit code, or -1 when the process did not end in time.
    int Wait(std::chrono::seconds timeout = std::chrono::seconds(60)) {
        return WaitExit(timeout) ? exitCode_ : -1;
    }

private:
    // Polls waitpid without blocking every 10 ms. A process ended by a signal gets 128 plus the
    // signal number, so SIGTERM (15) gives 143; once exited_ is set, later calls return true at
    // once.
    bool WaitExit(std::chrono::seconds timeout) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (!exited_) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else if (std::chrono::steady_clock::now() > end) {
                return false;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return true;
    }

    std::string errFile_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int exitCode_ = -1;
};

} // namespace quendra::server::test
