#pragma once
// lessonkit play's time limit (--timeout), kept on a thread of its own.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace lessonkit {

// The wall-clock limit, kept by a thread of its own, so that it holds whatever the
// player's thread is doing (a call that blocks, a loop that never yields). When the time
// is up it asks the player's thread for the usual end (`onTime`, called on the
// watchdog's thread); when it has not been stopped `grace` later, it calls `onHeld`
// (which ends the process). stop() before the time is up: neither is called.
class Watchdog {
public:
    ~Watchdog() { stop(); }
    void start(std::chrono::milliseconds limit, std::chrono::milliseconds grace, std::function<void()> onTime,
               std::function<void()> onHeld)
    {
        thread_ = std::thread([this, limit, grace, onTime = std::move(onTime), onHeld = std::move(onHeld)] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (stopped_.wait_for(lock, limit, [this] { return stop_; }))
                return;
            lock.unlock();
            onTime();
            lock.lock();
            if (stopped_.wait_for(lock, grace, [this] { return stop_; }))
                return;
            onHeld();
        });
    }
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace lessonkit
