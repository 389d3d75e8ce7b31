// A team of threads for work that alternates between a part every thread
// shares and a part the calling thread does alone: the panels of a packed
// product are copied by the whole team, then multiplied by the host's
// threaded BLAS, which the calling thread calls while the others sleep.
//
// Only kernels run on the team's threads. A thread that cannot be started
// leaves the team smaller; with none, the calling thread does every share.
#ifndef TRIPACK_STEP_TEAM_H
#define TRIPACK_STEP_TEAM_H

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tripack {

// For each step in 0 .. steps - 1: share(step, member, members) on each of
// `threads` threads (the calling one is member 0), then, once every share
// of the step is done, alone(step) on the calling thread.
template <typename Share, typename Alone>
void runSteps(unsigned threads, std::size_t steps, const Share& share, const Alone& alone) {
    std::mutex mutex;
    std::condition_variable published;
    std::condition_variable finished;
    std::size_t ready = 0;  // steps whose shares may start
    unsigned members = 1;
    unsigned pending = 0;  // shares of the current step not yet done by the other members

    const auto member = [&](unsigned self) {
        for (std::size_t step = 0; step < steps; ++step) {
            unsigned count = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                published.wait(lock, [&] { return ready > step; });
                count = members;
            }
            share(step, self, count);
            std::lock_guard<std::mutex> lock(mutex);
            if (--pending == 0) finished.notify_one();
        }
    };

    std::vector<std::thread> team;
    try {
        team.reserve(threads > 0 ? threads - 1 : 0);
        for (unsigned k = 1; k < threads; ++k) {
            team.emplace_back(member, k);
            members = k + 1;
        }
    } catch (const std::exception&) {  // system_error, or bad_alloc for its state
    }
    {
        // Members started before a failure wait for step 0, which is
        // published only once the team's size is final.
        std::lock_guard<std::mutex> lock(mutex);
        members = static_cast<unsigned>(team.size()) + 1;
    }
    for (std::size_t step = 0; step < steps; ++step) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            pending = members - 1;
            ready = step + 1;
        }
        published.notify_all();
        share(step, 0, members);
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
