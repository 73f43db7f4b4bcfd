#pragma once

#include "model/ClipboardItem.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

class QWidget;

// The preview of one history entry, shown inside its history window. This one shows nothing
// yet: it never opens, so the window's search field always belongs to its list.
class ClipboardTextPreviewController final : public QObject
{
    Q_OBJECT

public:
    using SaveCompletion = std::function<void(std::optional<ClipboardItem>)>;

    explicit ClipboardTextPreviewController(QObject *parent = nullptr);

    // Previews item over parentWindow's list; restoreResponder gets the focus back on closing.
    void show(const ClipboardItem &item, QWidget *parentWindow, QWidget *restoreResponder);
    // Closes the preview; with restoreFocus the window and the remembered widget get the focus
    // back. Harmless while nothing is shown.
    void hide(bool restoreFocus);
    // Searches the previewed text; an empty query clears the highlights.
    void updateSearch(const QString &query, bool immediate);
    // Moves to the next (+1) or previous (-1) match; answers whether there was one.
    bool jumpToMatch(int offset);
    // The preview counts as open exactly while this is true.
    bool isVisible() const;

    // True once the preview has opened, false once it has closed.
    std::function<void(bool visible)> onVisibilityChanged;
    // The user saved edited text: the entry id, the new text and a completion taking the
    // updated entry (none: the save was refused).
    std::function<void(const QUuid &id, const QString &text, SaveCompletion completion)>
        onTextSaveRequested;
    // Text editing started (true) or ended (false).
    std::function<void(bool editing)> onTextEditingStateChanged;
};
