// The replay workers and their bounded queue.
#include "hall/pool.h"

#include <future>

namespace {

void work(WorkerPool& pool)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> held(pool.lock);
            pool.wake.wait(held, [&] { return pool.stopping || !pool.queue.empty(); });
            // Past the wait, an empty queue can only mean the stop. Jobs still queued then are
            // taken first, so no caller in runWork is left waiting.
            if (pool.queue.empty()) return;
            job = std::move(pool.queue.front());
            pool.queue.pop_front();
        }
        // Run without the lock, so other workers and callers can use the queue during a replay.
        job();
    }
}

}  // namespace

void startWorkers(WorkerPool& pool, size_t count, size_t room)
{
    pool.room = room;
    // std::ref is needed because std::thread copies its arguments and a pool cannot be copied.
    for (size_t i = 0; i < count; ++i) pool.workers.emplace_back(work, std::ref(pool));
}

bool runWork(WorkerPool& pool, std::function<void()> job)
{
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    {
        std::lock_guard<std::mutex> held(pool.lock);
        if (pool.stopping || pool.queue.size() >= pool.room) return false;
        // The queue holds copyable functions; the task lives on this stack until it has run.
        pool.queue.emplace_back([&task] { task(); });
    }
    pool.wake.notify_one();
    // Keeps task alive until the worker is done with it, and rethrows here anything the job threw.
    done.get();
    return true;
}

void stopWorkers(WorkerPool& pool)
{
    {
        std::lock_guard<std::mutex> held(pool.lock);
        pool.stopping = true;
    }
    pool.wake.notify_all();
    for (std::thread& t : pool.workers) t.join();
    pool.workers.clear();
}
