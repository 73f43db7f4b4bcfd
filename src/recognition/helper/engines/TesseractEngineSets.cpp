/*
 * Holds a mutex-guarded pool of engine sets: give clears each engine and pushes the set, waking
 * one waiting take, while take blocks until a set is there and pops the last one.
 */
#include "TesseractEngineSets.h"

void TesseractEngineSets::give(std::vector<EnginePointer> engines)
{
    // Clearing happens before the lock is taken, so other readers are not held up by it.
    for (const EnginePointer &engine : engines)
        engine->Clear();
    {
        const std::lock_guard lock(m_mutex);
        m_sets.push_back(std::move(engines));
    }
    m_given.notify_one();
}

std::vector<EnginePointer> TesseractEngineSets::take()
{
    std::unique_lock lock(m_mutex);
    m_given.wait(lock, [this] { return !m_sets.empty(); });
    std::vector<EnginePointer> engines = std::move(m_sets.back());
    m_sets.pop_back();
    return engines;
}
