// A team of threads for work that alternates between a part every thread
// shares and a part the calling thread does alone: the panels of a packed
// product are copied by the whole team, then multiplied by the host's
// threaded BLAS, which the calling thread calls while the others sleep.
//
// Only kernels run on the team's threads. A thread that cannot be started
// leaves its shares to the calling thread.
#ifndef TRIPACK_STEP_TEAM_H
#define TRIPACK_STEP_TEAM_H

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace tripack {

// For each step in 0 .. steps - 1: share(step, member, threads) for each
// member 0 .. threads - 1 (the calling thread is member 0), each on a
// thread of its own, then, once every share of the step is done,
// alone(step) on the calling thread. The first step's shares start as each
// thread does, not once the whole team has; the calling thread does the
// shares of members whose threads could not be started.
template <typename Share, typename Alone>
void runSteps(unsigned threads, std::size_t steps, const Share& share, const Alone& alone) {
    if (steps == 0) return;
    const unsigned count = threads > 0 ? threads : 1;
    std::mutex mutex;
    std::condition_variable published;
    std::condition_variable finished;
    std::size_t ready = 1;  // steps whose shares may start
    unsigned pending = 0;   // shares of the current step not yet done by the other members

    const auto member = [&](unsigned self) {
        for (std::size_t step = 0; step < steps; ++step) {
            if (step > 0) {
                std::unique_lock<std::mutex> lock(mutex);
                published.wait(lock, [&] { return ready > step; });
            }
            share(step, self, count);
            std::lock_guard<std::mutex> lock(mutex);
            if (--pending == 0) finished.notify_one();
        }
    };

    std::vector<std::thread> team;
    try {
        team.reserve(count - 1);
    } catch (const std::bad_alloc&) {
    }
    for (unsigned k = 1; k < count; ++k) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++pending;
        }
        try {
            team.emplace_back(member, k);
        } catch (const std::exception&) {  // system_error, or bad_alloc for its state
            std::lock_guard<std::mutex> lock(mutex);
            --pending;
            break;
        }
    }
    const auto members = static_cast<unsigned>(team.size()) + 1;
    for (std::size_t step = 0; step < steps; ++step) {
        if (step > 0) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                pending = members - 1;
                ready = step + 1;
            }
            published.notify_all();
        }
        share(step, 0, count);
        for (unsigned k = members; k < count; ++k) share(step, k, count);
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return pending == 0; });
        }
        alone(step);
    }
    for (std::thread& thread : team) thread.join();
}

}  // namespace tripack

#endif  // TRIPACK_STEP_TEAM_H
