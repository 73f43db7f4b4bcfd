#pragma once

#include "model/ClipboardItemManager.h"
#include "model/images/ImageFileWriter.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// An image writer that holds every write until the test lets it go. A write still held at the
// deadline goes on by itself and says so: a test waiting for something that waits for the write
// fails instead of hanging.
class HeldImageWriter final : public ImageFileWriter
{
public:
    using ImageFileWriter::ImageFileWriter;

    // Makes the history owner's writer a held one, and notes it in made.
    static ClipboardItemManager::ImageWriterMaker maker(HeldImageWriter *&made)
    {
        return
            [&made](const ImagesFolder &folder, const UserDefaults &defaults, const Clock &clock) {
                auto writer = std::make_unique<HeldImageWriter>(folder, defaults, clock);
                made = writer.get();
                return writer;
            };
    }

    Expected<SavedImage> saveImage(const QByteArray &bytes) const override
    {
        {
            std::unique_lock lock(m_mutex);
            ++m_started;
            m_changed.notify_all();
            if (!m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_released; }))
                m_deadlinePassed = true;
        }
        return ImageFileWriter::saveImage(bytes);
    }

    bool waitUntilStarted(int count) const
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return m_started >= count; });
    }
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool deadlinePassed() const
    {
        const std::lock_guard lock(m_mutex);
        return m_deadlinePassed;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable int m_started = 0;
    mutable bool m_deadlinePassed = false;
    bool m_released = false;
};
