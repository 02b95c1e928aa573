// The replay workers: a fixed number of threads and a bounded queue of the games waiting for them, so
// that replays run off the threads that answer requests and a flood of games waits in a known room.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct WorkerPool {
    std::mutex lock;
    std::condition_variable wake;             // told of a job queued and of the stop
    std::deque<std::function<void()>> queue;  // runWork adds, the workers take; at most `room` long
    size_t room = 0;                          // startWorkers
    bool stopping = false;                    // stopWorkers
    std::vector<std::thread> workers;         // startWorkers
};

// Starts `count` workers with room for `room` jobs waiting.
void startWorkers(WorkerPool& pool, size_t count, size_t room);
// Runs job on a worker and waits until it has run. False at once, the job not run, when the queue is
// full (or the pool is stopping).
bool runWork(WorkerPool& pool, std::function<void()> job);
// Lets the workers finish the jobs queued, then joins them.
void stopWorkers(WorkerPool& pool);
