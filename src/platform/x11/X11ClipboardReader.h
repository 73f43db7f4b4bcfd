#pragma once

#include "platform/clipboard/Pasteboard.h"
#include "platform/core/SerialQueue.h"
#include "platform/x11/X11SelectionTransfer.h"

#include <functional>
#include <memory>

// Reads the CLIPBOARD selection's content on a thread and an X connection of its own, so an
// owner that answers slowly or never holds up nothing but the read itself. Reads run one at a
// time, in the order they were asked for.
class X11ClipboardReader
{
public:
    // A reader on Qt's display; none when Qt does not run on X11. Call on the main thread.
    static std::unique_ptr<X11ClipboardReader> open();
    static std::unique_ptr<X11ClipboardReader> open(const X11SelectionTransfer::Limits &limits);
    ~X11ClipboardReader();
    X11ClipboardReader(const X11ClipboardReader &) = delete;
    X11ClipboardReader &operator=(const X11ClipboardReader &) = delete;

    // Reads what Pasteboard::readContents describes; done is called on the reader's thread.
    // superseded, asked from the reader's thread while it waits for the owner, tells that the
    // clipboard has changed since the read was asked for, which ends the read.
    void read(std::function<bool()> superseded, std::function<void(PasteboardRead)> done);

private:
    explicit X11ClipboardReader(std::unique_ptr<X11SelectionTransfer> transfer);

    PasteboardRead readNow(const std::function<bool()> &superseded);

    std::unique_ptr<X11SelectionTransfer> m_transfer;
    // Declared last: it finishes the reads still queued while the transfer is there.
    SerialQueue m_queue {QStringLiteral("larkspool.clipboard-read")};
};
