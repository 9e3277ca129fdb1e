#pragma once
// The main-thread dispatcher: any thread may queue work; the main thread runs it at the start of
// its next frame, in order.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class Dispatcher {
public:
    static void enqueue(std::function<void()> action);
    // Runs everything queued so far (work queued while running waits for the next call).
    static void drain();
    static size_t pending();
};

} // namespace engine
