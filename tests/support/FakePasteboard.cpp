#include "FakePasteboard.h"

void FakePasteboard::copy(std::unique_ptr<QMimeData> content)
{
    m_content = std::move(content);
    ++m_changeCount;
}

void FakePasteboard::clearContents()
{
    ++m_clearCount;
    copy(nullptr);
}

void FakePasteboard::write(const PasteboardContent &content)
{
    m_writes.append(content);
    copy(content.isEmpty() ? nullptr : content.toMimeData());
}

const QMimeData *FakePasteboard::currentContents() const
{
    ++m_contentReads;
    return m_content.get();
}
