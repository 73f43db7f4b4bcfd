#pragma once

#include "platform/Pasteboard.h"

#include <QMimeData>

#include <memory>

// A clipboard held in memory. Tests put content on it as another application would (each copy
// counts one change) and look at what the code under test wrote.
class FakePasteboard final : public Pasteboard
{
public:
    qint64 changeCount() const override { return m_changeCount; }
    void setChangeCount(qint64 changeCount) { m_changeCount = changeCount; }

    // An outside copy of content (null: an empty clipboard).
    void copy(std::unique_ptr<QMimeData> content);
    void copy(const PasteboardContent &content) { copy(content.toMimeData()); }

    void clearContents() override;
    void write(const PasteboardContent &content) override;

    // Every write, in order.
    const QList<PasteboardContent> &writes() const { return m_writes; }
    int clearCount() const { return m_clearCount; }
    // How often the content was read (the change count not included).
    int contentReads() const { return m_contentReads; }

protected:
    const QMimeData *currentContents() const override;

private:
    std::unique_ptr<QMimeData> m_content;
    qint64 m_changeCount = 0;
    QList<PasteboardContent> m_writes;
    int m_clearCount = 0;
    mutable int m_contentReads = 0;
};
