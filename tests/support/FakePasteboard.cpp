/*
 * Keeps clipboard content in memory. Each copy, write or clear replaces the content and raises the
 * change count by one, and each of them except copyUnannounced also announces the change. Capture
 * reads go through readContents, which either answers at once or queues the read until
 * answerHeldReads.
 */
#include "FakePasteboard.h"

void FakePasteboard::copy(std::unique_ptr<QMimeData> content)
{
    copyUnannounced(std::move(content));
    notifyChange();
}

void FakePasteboard::copyUnannounced(std::unique_ptr<QMimeData> content)
{
    m_content = std::move(content);
    ++m_changeCount;
}

void FakePasteboard::readContents(std::function<void(PasteboardRead)> done)
{
    if (m_holdReads) {
        m_heldReads.append(std::move(done));
        return;
    }
    done(PasteboardRead::of(reader()));
}

void FakePasteboard::answerHeldReads(const std::optional<QString> &failure)
{
    m_holdReads = false;
    // Moving the list to a local first lets a completion read again or hold again without changing
    // the list being walked.
    const QList<std::function<void(PasteboardRead)>> held = std::move(m_heldReads);
    // Empties the moved-from list, so heldReads() reports zero afterwards.
    m_heldReads.clear();
    for (const auto &done : held) {
        if (failure)
            done({PasteboardRead::Outcome::failed, {}, *failure});
        else
            done(PasteboardRead::of(reader()));
    }
}

void FakePasteboard::clearContents()
{
    ++m_clearCount;
    copy(nullptr);
}

void FakePasteboard::write(const PasteboardContent &content)
{
    m_writes.append(content);
    // Empty content is still recorded in writes but leaves the clipboard null.
    copy(content.isEmpty() ? nullptr : content.toMimeData());
}

bool FakePasteboard::writePrimarySelection(const PasteboardContent &content)
{
    // A refused write is not recorded in primaryWrites.
    if (!m_hasPrimarySelection || content.isEmpty())
        return false;
    m_primaryWrites.append(content);
    return true;
}

const QMimeData *FakePasteboard::currentContents() const
{
    ++m_contentReads;
    return m_content.get();
}
