#pragma once

#include "platform/clipboard/Pasteboard.h"

#include <QMimeData>

#include <memory>

// A clipboard held in memory. Tests put content on it as another application would (each copy
// counts one change and is announced through onChange) and look at what the code under test
// wrote. Reads of the content for capture answer at once unless held.
class FakePasteboard final : public Pasteboard
{
public:
    qint64 changeCount() const override { return m_changeCount; }
    void setChangeCount(qint64 changeCount) { m_changeCount = changeCount; }

    // An outside copy of content (null: an empty clipboard).
    void copy(std::unique_ptr<QMimeData> content);
    void copy(const PasteboardContent &content) { copy(content.toMimeData()); }
    // A copy whose change notice never arrives: only a look at the change count finds it.
    void copyUnannounced(std::unique_ptr<QMimeData> content);

    void readContents(std::function<void(PasteboardRead)> done) override;
    // While held, reads wait; answerHeldReads answers them with the content of that moment, or
    // with the failure given.
    void holdReads() { m_holdReads = true; }
    void answerHeldReads(const std::optional<QString> &failure = std::nullopt);
    qsizetype heldReads() const { return m_heldReads.size(); }

    void clearContents() override;
    void write(const PasteboardContent &content) override;
    // Recorded, apart from the clipboard; refused when the desktop is told to have no PRIMARY.
    bool writePrimarySelection(const PasteboardContent &content) override;
    void setHasPrimarySelection(bool has) { m_hasPrimarySelection = has; }

    // Every write, in order.
    const QList<PasteboardContent> &writes() const { return m_writes; }
    // Every content offered as the PRIMARY selection, in order.
    const QList<PasteboardContent> &primaryWrites() const { return m_primaryWrites; }
    int clearCount() const { return m_clearCount; }
    // How often the content was read (the change count not included).
    int contentReads() const { return m_contentReads; }

protected:
    const QMimeData *currentContents() const override;

private:
    std::unique_ptr<QMimeData> m_content;
    qint64 m_changeCount = 0;
    QList<PasteboardContent> m_writes;
    QList<PasteboardContent> m_primaryWrites;
    bool m_hasPrimarySelection = true;
    int m_clearCount = 0;
    mutable int m_contentReads = 0;
    bool m_holdReads = false;
    QList<std::function<void(PasteboardRead)>> m_heldReads;
};
