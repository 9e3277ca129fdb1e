/*
 * Collects actions from any thread in one mutex-guarded queue and runs them in batches on the
 * thread that calls drain().
 */
#include "engine/core/Dispatcher.h"

#include "engine/core/Log.h"

namespace engine {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
} // namespace

void Dispatcher::enqueue(std::function<void()> action) {
    std::lock_guard lock(g_mutex);
    g_queue.push_back(std::move(action));
}

void Dispatcher::drain() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(g_mutex);
        // Taking the whole batch lets actions run unlocked, so one may call enqueue() without
        // deadlocking.
        work.swap(g_queue);
    }
    for (auto& a : work) {
        try {
            a();
        } catch (const std::exception& e) {
            Log::error(std::string("Exception in dispatched action: ") + e.what());
        } catch (...) {
            Log::error("Unknown exception in dispatched action");
        }
    }
}

size_t Dispatcher::pending() {
    std::lock_guard lock(g_mutex);
    return g_queue.size();
}

} // namespace engine
