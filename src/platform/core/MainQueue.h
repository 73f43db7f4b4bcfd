#pragma once

#include <chrono>
#include <functional>

// Runs work on the main (GUI) thread, from any thread.
namespace MainQueue {
// Runs task on the main thread soon, after work already queued there.
void async(std::function<void()> task);
// Runs task on the main thread once delay has passed.
void after(std::chrono::milliseconds delay, std::function<void()> task);
bool isMainThread();
} // namespace MainQueue
