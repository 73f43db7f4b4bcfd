#pragma once

#include "model/ClipboardItem.h"
#include "preview/ClipboardTextPreviewContentView.h"
#include "preview/ClipboardTextPreviewPanel.h"
#include "preview/PreviewImageLoader.h"
#include "preview/PreviewTextSearch.h"

#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>

class Beeper;
class ImagesFolder;
class Pasteboard;
class TextRecognizer;
class QWidget;
class Scheduler;

// The history window's way to the preview: shows an entry's text or image in a panel laid over
// the window below its search area, closes it again, and passes the preview's reports on to
// the window. Each history window makes one. Main thread only.
class ClipboardTextPreviewController
{
public:
    // The strip at the top of the window, where the search field sits, that the panel leaves
    // uncovered.
    static constexpr int searchAreaHeight = 100;

    struct Services
    {
        Scheduler &scheduler;
        Beeper &beeper;
        // The folder image entries name their files in.
        std::function<const ImagesFolder &()> imagesFolder;
        // Where text searches run; a thread of the preview's own when empty.
        PreviewTextSearch::Executor searchExecutor = {};
        // Finds the text in images; the process's recognizer when none.
        TextRecognizer *recognizer = nullptr;
        // Where copies of recognised text go; the system clipboard when none.
        Pasteboard *pasteboard = nullptr;
        // Reads an entry whole from its history; the shared history when empty.
        PreviewTextPane::WholeItem wholeItem = {};
    };
    // The main thread's timers, the system beep, the shared history's images and whole
    // entries, the process's text recognizer and the system clipboard.
    static Services standardServices();
    ClipboardTextPreviewController();
    explicit ClipboardTextPreviewController(Services services);
    ~ClipboardTextPreviewController();
    ClipboardTextPreviewController(const ClipboardTextPreviewController &) = delete;
    ClipboardTextPreviewController &operator=(const ClipboardTextPreviewController &) = delete;

    // Visible exactly while the preview is open (also while it fades out).
    ClipboardTextPreviewPanel *panel() const { return m_panel; }
    ClipboardTextPreviewContentView *contentView() const { return m_contentView; }
    bool isPreviewVisible() const;
    // Fading out: visible still, but on its way out.
    bool isClosing() const { return m_pendingFinishHide.has_value(); }
    // The entry on display; none while the preview is closed.
    std::optional<QUuid> shownItemID() const;

    // Shows the entry over parentWindow, or closes the preview when that entry is on display
    // already. An entry with nothing to show only beeps. restoreResponder gets the keyboard
    // focus back when the preview closes with focus restoration.
    void show(const ClipboardItem &item, QWidget *parentWindow, QWidget *restoreResponder);
    // Fades the preview out; with restoreFocus the window's responder gets the focus at once.
    void hide(bool restoreFocus);

    // True once shown, false when a hide has finished.
    std::function<void(bool)> onVisibilityChanged;
    // Saves an edit: the window hands it to the history and calls the completion exactly once.
    PreviewTextPane::SaveRequest onTextSaveRequested;
    std::function<void(bool)> onTextEditingStateChanged;

private:
    // Where the entry's image is, with its size; none when it holds no image the preview can
    // decode.
    std::optional<std::pair<PreviewImageLoader::Source, QSize>>
    previewImage(const ClipboardItem &item) const;
    QRect targetGeometry() const;
    void finishHide();
    void cancelPendingFinish();

    Services m_services;
    // Both go with the window the panel was laid over.
    QPointer<ClipboardTextPreviewContentView> m_contentView;
    QPointer<ClipboardTextPreviewPanel> m_panel;
    QPointer<QWidget> m_parentWindow;
    QPointer<QWidget> m_restoreResponder;
    std::optional<quint64> m_pendingFinishHide;
};
