/*
 * Opens and closes the preview panel over a window, and forwards the content view's save and
 * editing reports to the controller's own callbacks. The services bundle supplies the scheduler,
 * beeper, images folder, recognizer, pasteboard, search executor and whole-item reader. When the
 * content view is built, an empty recognizer, pasteboard or whole-item slot falls back to the
 * shared one. show picks text or image for an entry, then attaches the panel, sizes it below the
 * search area and slides it in. hide fades the panel out and schedules finishHide to empty the
 * view; m_pendingFinishHide holds that call so a later show or hide can cancel it.
 */
#include "ClipboardTextPreviewController.h"

#include "model/ClipboardItemManager.h"
#include "model/images/ImagesFolder.h"
#include "platform/clipboard/Pasteboard.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Scheduler.h"
#include "platform/desktop/Beeper.h"
#include "platform/text/TextRecognizer.h"
#include "preview/ClipboardTextPreviewPanel.h"

#include <QWidget>

namespace {
// The default whole-item reader for the content view, going through the shared item manager.
Expected<ClipboardItem> sharedWholeItem(const ClipboardItem &item)
{
    return ClipboardItemManager::shared().wholeItem(item);
}
} // namespace

ClipboardTextPreviewController::Services ClipboardTextPreviewController::standardServices()
{
    // The slots follow Services' member order. The empty search executor makes searches run on a
    // thread of their own, and the null recognizer and pasteboard are replaced by the shared ones
    // in the constructor.
    return Services {
        Scheduler::main(),
        Beeper::system(),
        []() -> const ImagesFolder & { return ClipboardItemManager::shared().imagesFolder(); },
        {},
        nullptr,
        nullptr,
        sharedWholeItem};
}

ClipboardTextPreviewController::ClipboardTextPreviewController()
    : ClipboardTextPreviewController(standardServices())
{ }

ClipboardTextPreviewController::ClipboardTextPreviewController(Services services)
    : m_services(std::move(services))
    , m_contentView(new ClipboardTextPreviewContentView(
          m_services.scheduler, m_services.beeper,
          m_services.recognizer ? *m_services.recognizer : TextRecognizer::shared(),
          m_services.pasteboard ? *m_services.pasteboard : Pasteboard::general(),
          m_services.wholeItem ? m_services.wholeItem : sharedWholeItem, m_services.searchExecutor))
    , m_panel(new ClipboardTextPreviewPanel(m_contentView))
{
    // Close keys and the close button hide the panel and give the focus back.
    m_contentView->setOnCloseRequested([this] { hide(true); });
    m_contentView->onTextSaveRequested
        = [this](const QUuid &id, QFuture<QString> text,
                 ClipboardTextPreviewContentView::SaveCompletion completion) {
              // With no listener the save fails with an error rather than never completing, so the
              // pane still hears an outcome.
              if (onTextSaveRequested)
                  onTextSaveRequested(id, std::move(text), std::move(completion));
              else
                  completion(Error {QStringLiteral("nothing stores the edit")});
          };
    m_contentView->onTextEditingStateChanged = [this](bool editing) {
        if (onTextEditingStateChanged)
            onTextEditingStateChanged(editing);
    };
    // A resized window re-settles only a visible panel into the area below the search field.
    m_panel->onWindowResized = [this] {
        if (isPreviewVisible())
            m_panel->settle(targetGeometry());
    };
    // Closing the window hides the panel without handing focus back to it.
    m_panel->onWindowClosing = [this] { hide(false); };
}

ClipboardTextPreviewController::~ClipboardTextPreviewController()
{
    // A finishHide still scheduled would otherwise run through the captured this of a destroyed
    // controller.
    cancelPendingFinish();
    // The panel belongs to the window it was laid over, which may be gone already.
    delete m_panel.data();
}

bool ClipboardTextPreviewController::isPreviewVisible() const
{
    // m_panel may already be gone with its window, as the destructor notes.
    return m_panel && m_panel->isVisible();
}

std::optional<std::pair<PreviewImageLoader::Source, QSize>>
ClipboardTextPreviewController::previewImage(const ClipboardItem &item) const
{
    // Image bytes held by the item are used before a file in the images folder. A file that is not
    // readable within the maximum size gives no preview.
    if (item.contentType != ClipboardContentType::image)
        return std::nullopt;
    PreviewImageLoader::Source source;
    if (item.imageRepresentation) {
        source.bytes = *item.imageRepresentation;
    } else if (item.imageFileName) {
        const Expected<QString> path = m_services.imagesFolder().readablePath(
            *item.imageFileName, ImagesFolder::maximumImageFileBytes);
        if (!path)
            return std::nullopt;
        source.filePath = *path;
    }
    // Only the header is read here: the pixels are decoded off the main thread.
    const std::optional<QSize> size = PreviewImageLoader::imageSize(source);
    if (!size)
        return std::nullopt;
    return std::pair {source, *size};
}

QRect ClipboardTextPreviewController::targetGeometry() const
{
    if (!m_parentWindow)
        return {};
    const QSize window = m_parentWindow->size();
    // The panel covers the window below the search area. With a 600×400 window and a search area
    // 50 high, it is 600×350 at y 50; a window shorter than the search area gives zero height, not
    // a negative one.
    return {0, searchAreaHeight, window.width(), std::max(0, window.height() - searchAreaHeight)};
}

void ClipboardTextPreviewController::show(const ClipboardItem &item, QWidget *parentWindow,
                                          QWidget *restoreResponder)
{
    if (!m_panel || !parentWindow)
        return;
    // Text is chosen before an image. An entry with neither only beeps and leaves the panel as it
    // is.
    const bool text = PreviewTextPane::hasPreviewText(item);
    const auto image = text ? std::nullopt : previewImage(item);
    if (!text && !image) {
        m_services.beeper.beep();
        return;
    }
    // A show during a hide's fade-out takes the panel over: that hide does not finish.
    const bool hiding = m_pendingFinishHide.has_value();
    // Showing the entry already on screen toggles the panel closed. During a fade-out the entry is
    // shown again instead.
    if (isPreviewVisible() && !hiding && shownItemID() == item.id) {
        hide(true);
        return;
    }
    // Cancelled first so the pending finishHide cannot hide and reset the panel being shown now.
    cancelPendingFinish();
    m_parentWindow = parentWindow;
    m_restoreResponder = restoreResponder;

    m_panel->attach(parentWindow);
    const QRect target = targetGeometry();
    m_panel->setGeometry(target);
    if (text)
        m_contentView->showText(item);
    else
        m_contentView->showImage(item, image->first, image->second);
    m_panel->resetAppearance();
    m_panel->show();
    m_panel->raise();
    m_contentView->focusContent();
    if (image) {
        // Fitted to the panel as laid out now, and again once the window has settled.
        m_contentView->refitImageToViewport(true);
        // The QPointer covers a view deleted before the queued call runs. The mode check skips the
        // refit when a text entry has replaced the image meanwhile.
        MainQueue::async([contentView = QPointer<ClipboardTextPreviewContentView>(m_contentView)] {
            if (contentView
                && contentView->previewMode()
                    == ClipboardTextPreviewContentView::PreviewMode::image)
                contentView->refitImageToViewport(true);
        });
    }
    m_panel->slideIn(target);
    if (onVisibilityChanged)
        onVisibilityChanged(true);
}

void ClipboardTextPreviewController::hide(bool restoreFocus)
{
    // Already hidden, so nothing fades: the state is cleared at once, along with any pending
    // finish.
    if (!m_panel || m_panel->isHidden()) {
        cancelPendingFinish();
        if (m_contentView)
            m_contentView->resetPreviewState();
        m_parentWindow.clear();
        m_restoreResponder.clear();
        return;
    }
    m_panel->fadeOut();
    m_contentView->beginClosing();
    // Cancelling before scheduling keeps one finishHide pending at most, even if hide is called
    // again during the fade.
    cancelPendingFinish();
    m_pendingFinishHide
        = m_services.scheduler.schedule(ClipboardTextPreviewPanel::fadeOutDuration, [this] {
              // Reset first so a later cancel does not target a call that has already fired.
              m_pendingFinishHide.reset();
              finishHide();
          });
    if (restoreFocus && m_parentWindow) {
        m_parentWindow->activateWindow();
        if (m_restoreResponder)
            m_restoreResponder->setFocus(Qt::OtherFocusReason);
    }
    // The references are dropped at once, so a show during the fade attaches to whatever window it
    // is given.
    m_parentWindow.clear();
    m_restoreResponder.clear();
}

std::optional<QUuid> ClipboardTextPreviewController::shownItemID() const
{
    return m_contentView ? m_contentView->currentPreviewItemID() : std::nullopt;
}

void ClipboardTextPreviewController::finishHide()
{
    if (!m_panel)
        return;
    m_panel->hide();
    m_panel->resetAppearance();
    m_contentView->resetPreviewState();
    if (onVisibilityChanged)
        onVisibilityChanged(false);
}

void ClipboardTextPreviewController::cancelPendingFinish()
{
    if (m_pendingFinishHide)
        m_services.scheduler.cancel(*m_pendingFinishHide);
    m_pendingFinishHide.reset();
}
