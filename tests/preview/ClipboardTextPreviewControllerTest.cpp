/*
 * Drives the clipboard preview controller through the PreviewTest fixture. show() puts an item's
 * preview over m_window, m_scheduler advances the panel's timed steps by hand, m_beeper counts the
 * refusals and m_visibilityReports collects each visibility change the controller reports. The
 * tests pin down which items open a preview (text, links, images) and which only beep, how text is
 * normalised and counted, and what hides the panel: showing the same item again, a fade-out, keys
 * or the window closing. They also check how the panel's buttons draw and take clicks.
 */
#include "PreviewFixture.h"
#include "model/images/ImagesFolder.h"
#include "preview/ClipboardPreviewImageView.h"
#include "support/TestImages.h"
#include "support/TestSupport.h"
#include "support/TrapFifo.h"

#include <QTest>

TEST_F(PreviewTest, ShowsTextOverTheWindowBelowItsSearchArea)
{
    const ClipboardItem item = PreviewItems::text(QStringLiteral("line one\r\nline two"));
    show(item);

    ClipboardTextPreviewPanel *panel = m_controller->panel();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->parentWidget(), &m_window);
    // Showing moves keyboard focus into the panel; later tests check when it goes back to m_list.
    EXPECT_TRUE(panel->isAncestorOf(QApplication::focusWidget()));
    // Title and text are checked only after the slide-in has been advanced through the scheduler.
    m_scheduler.advance(ClipboardTextPreviewPanel::slideInDuration);
    EXPECT_EQ(content().titleLabel()->text(), QStringLiteral("Text Preview"));
    // The CRLF pair becomes a single break: the content holds "\n", while the view's document
    // keeps both lines in one block joined by U+2028, the line separator.
    EXPECT_EQ(content().currentText(), QStringLiteral("line one\nline two"));
    EXPECT_EQ(textView().document()->toRawText(), QStringLiteral("line one\u2028line two"));
    EXPECT_EQ(m_visibilityReports, QList<bool> {true});

    // The panel keeps its top at y = 100, below the search area, spans the full width and takes
    // the rest of the height: 400 - 100 = 300.
    m_window.resize(680, 400);
    QTest::qWait(350); // the slide-in animation runs on its own timer
    EXPECT_EQ(panel->geometry(), QRect(0, 100, 680, 300));
    // At 60 high the window ends above the panel's top, and the height stops at 0 instead of going
    // negative.
    m_window.resize(680, 60);
    EXPECT_EQ(panel->geometry(), QRect(0, 100, 680, 0));
}

TEST_F(PreviewTest, CountsUserPerceivedCharacters)
{
    // Man, ZWJ, woman, ZWJ, girl form one grapheme cluster, so with "a", the CRLF pair and "b" the
    // count is 1 + 1 + 1 + 1 = 4; the CRLF counts as one character.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    show(PreviewItems::text(family + QStringLiteral("a\r\nb")));
    EXPECT_EQ(content().textCountLabel()->text(), QStringLiteral("Total characters: 4"));
    // A link item uses the same panel under a link title.
    show(PreviewItems::link(QStringLiteral("https://example.org")));
    EXPECT_EQ(content().titleLabel()->text(), QStringLiteral("Link Preview"));
}

TEST_F(PreviewTest, ShowingTheSameEntryAgainClosesAndGivesTheFocusBack)
{
    const ClipboardItem first = PreviewItems::text(QStringLiteral("first"));
    const ClipboardItem second = PreviewItems::text(QStringLiteral("second"));
    show(first);
    // A different entry replaces the text in place and reports visible once more.
    show(second);
    EXPECT_EQ(m_visibilityReports, (QList<bool> {true, true}));
    EXPECT_EQ(content().currentText(), QStringLiteral("second"));

    // The entry already shown toggles the preview off: focus returns to m_list at once, the panel
    // stays up until the fade ends, and only then is false reported and the content cleared.
    show(second);
    EXPECT_TRUE(m_list.hasFocus());
    EXPECT_TRUE(m_controller->panel()->isVisible()); // fading out
    finishFade();
    EXPECT_FALSE(m_controller->panel()->isVisible());
    EXPECT_EQ(m_visibilityReports, (QList<bool> {true, true, false}));
    EXPECT_FALSE(content().currentPreviewItemID());
    EXPECT_EQ(content().currentText(), QString());
}

TEST_F(PreviewTest, EntriesWithNothingToShowOnlyBeep)
{
    ClipboardItem file = PreviewItems::make(ClipboardContentType::file, std::nullopt);
    file.filePath = QStringLiteral("/tmp/a");
    ClipboardItem missingImage = PreviewItems::make(ClipboardContentType::image, std::nullopt);
    missingImage.imageFileName = QStringLiteral("gone.png");
    ClipboardItem escapingImage = missingImage;
    // A name with ../ reaches outside the images folder and must be refused like a missing file.
    escapingImage.imageFileName = QStringLiteral("../larkspool.conf");
    // Files that no image could be read from, or only for ever.
    const QString images = m_history->imagesFolder().path();
    const TrapFifo fifo(images + QStringLiteral("/fifo.png"));
    ASSERT_TRUE(fifo.isMade());
    ClipboardItem fifoImage = missingImage;
    fifoImage.imageFileName = QStringLiteral("fifo.png");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), images + QStringLiteral("/zero.png")));
    ClipboardItem endlessImage = missingImage;
    endlessImage.imageFileName = QStringLiteral("zero.png");
    // Whitespace-only text, a mixed item, a text item with no text, a file with a path and the
    // four unreadable images must each be refused.
    const QList<ClipboardItem> refused {
        PreviewItems::text(QStringLiteral(" \n\t\r\n")),
        PreviewItems::make(ClipboardContentType::mixed, QStringLiteral("mixed")),
        PreviewItems::make(ClipboardContentType::text, std::nullopt),
        file,
        missingImage,
        escapingImage,
        fifoImage,
        endlessImage,
    };
    const ClipboardItem shown = PreviewItems::text(QStringLiteral("kept"));
    show(shown);
    for (const ClipboardItem &item : refused)
        show(item);
    // One beep per refusal; the preview of "kept" stays, with no further visibility report.
    EXPECT_EQ(m_beeper.count(), refused.size());
    EXPECT_EQ(content().currentPreviewItemID(), shown.id);
    EXPECT_EQ(m_visibilityReports, QList<bool> {true});
    // The FIFO was never opened for reading, so the refusal came before any attempt to read it.
    EXPECT_FALSE(fifo.caughtAReader());
}

// A long text is obtained off the main thread; one that turns out blank beeps and closes.
TEST_F(PreviewTest, ALongBlankTextBeepsAndClosesOnceObtained)
{
    // One character past synchronousLoadLength is the shortest text to take that path; the panel
    // shows first, and the beep arrives only once the load has finished, hence the wait of up to
    // 30 seconds.
    show(PreviewItems::text(QString(PreviewTextPane::synchronousLoadLength + 1, u' ')));
    EXPECT_TRUE(m_controller->isPreviewVisible());
    ASSERT_TRUE(waitUntil([this] { return m_beeper.count() == 1; }, std::chrono::seconds(30)));
    finishFade();
    EXPECT_FALSE(m_controller->isPreviewVisible());
    EXPECT_EQ(m_visibilityReports, (QList<bool> {true, false}));
}

// A text the history cannot give whole (its store fails to read it, or it is damaged) beeps and
// closes, whether it is obtained at once or off the main thread.
TEST_F(PreviewTest, ATextThatCannotBeReadWholeBeepsAndCloses)
{
    // A 10,000-character text and one just past synchronousLoadLength cover both load paths; as
    // stored, neither holds its whole content, so the preview must read the rest from the store.
    const QList<ClipboardItem> stored = addToHistory(
        {PreviewItems::text(QString(10'000, u's')),
         PreviewItems::text(QString(PreviewTextPane::synchronousLoadLength + 1, u'l'))});
    // Every later "content" read from the store fails, so neither text can be completed.
    m_store->failOperation(QStringLiteral("content"), QStringLiteral("disk I/O error"));
    int beeps = 0;
    for (const ClipboardItem &item : stored) {
        ASSERT_FALSE(item.holdsWholeContent());
        show(item);
        ASSERT_TRUE(
            waitUntil([&] { return m_beeper.count() == beeps + 1; }, std::chrono::seconds(30)));
        ++beeps;
        finishFade();
        EXPECT_FALSE(m_controller->isPreviewVisible());
    }
    // Each item opens once and closes once.
    EXPECT_EQ(m_visibilityReports, (QList<bool> {true, false, true, false}));
}

TEST_F(PreviewTest, ShowsImagesFromMemoryOrTheirFileFitted)
{
    ClipboardItem inMemory = PreviewItems::make(ClipboardContentType::image, std::nullopt);
    inMemory.imageRepresentation = encodedImage(QSize(2000, 1000));
    show(inMemory);
    EXPECT_EQ(content().previewMode(), ClipboardTextPreviewContentView::PreviewMode::image);
    EXPECT_EQ(content().titleLabel()->text(), QStringLiteral("Image Preview"));
    // The image size is labelled with thousands grouped by commas.
    EXPECT_EQ(content().textCountLabel()->text(), QStringLiteral("Image size: 2,000 × 1,000"));
    EXPECT_TRUE(content().imageView()->hasFocus());
    // A 2000 × 1000 image fits the view only below 100 %; it takes focus, and an image offers no
    // text to edit.
    EXPECT_LT(content().imageView()->fitMagnification(), 1.0);
    EXPECT_FALSE(content().editTextButton()->isVisible());

    ASSERT_TRUE(m_history->imagesFolder().writeFile(QStringLiteral("small.png"),
                                                    encodedImage(QSize(20, 10))));
    ClipboardItem onDisk = PreviewItems::make(ClipboardContentType::image, std::nullopt);
    onDisk.imageFileName = QStringLiteral("small.png");
    show(onDisk);
    EXPECT_EQ(content().imageView()->image().size(), QSize(20, 10));
    // A 20 × 10 image already fits, so it is shown at 1.0 rather than enlarged.
    EXPECT_EQ(content().imageView()->fitMagnification(), 1.0);

    // Text after an image releases the image and brings the edit button back.
    show(PreviewItems::text(QStringLiteral("text after an image")));
    EXPECT_TRUE(content().imageView()->image().isNull());
    EXPECT_TRUE(content().editTextButton()->isVisible());
}

TEST_F(PreviewTest, ShowDuringFadeOutCancelsThatHide)
{
    const ClipboardItem item = PreviewItems::text(QStringLiteral("text"));
    show(item);
    m_controller->hide(false);
    // Halfway through the fade-out, showing the same item cancels the hide instead of toggling
    // off; two finishFade calls still leave the panel up, and a second true is reported without
    // any false.
    m_scheduler.advance(ClipboardTextPreviewPanel::fadeOutDuration / 2);
    show(item);
    finishFade();
    finishFade();
    EXPECT_TRUE(m_controller->panel()->isVisible());
    EXPECT_EQ(content().currentText(), QStringLiteral("text"));
    EXPECT_EQ(m_visibilityReports, (QList<bool> {true, true}));
}

TEST_F(PreviewTest, HideWithNothingShownOnlyResets)
{
    // With nothing shown, hide(true) schedules no step and reports nothing.
    m_controller->hide(true);
    EXPECT_EQ(m_scheduler.pendingCount(), 0u);
    EXPECT_TRUE(m_visibilityReports.isEmpty());
}

TEST_F(PreviewTest, SpaceAndEscapeCloseAReadOnlyPreview)
{
    // Space and Escape each close a read-only text preview; Shift+Space, below, leaves it open.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        show(PreviewItems::text(QStringLiteral("text")));
        QTest::keyClick(&textView(), key);
        finishFade();
        EXPECT_FALSE(m_controller->panel()->isVisible()) << key;
    }
    show(PreviewItems::text(QStringLiteral("text")));
    QTest::keyClick(&textView(), Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_TRUE(m_controller->panel()->isVisible());
}

TEST_F(PreviewTest, ClosingTheWindowClosesThePreviewWithoutTakingTheFocus)
{
    show(PreviewItems::text(QStringLiteral("text")));
    // Closing the window hides the panel without giving focus to m_list, unlike toggling it off,
    // and the panel ends hidden rather than merely faded.
    m_window.close();
    finishFade();
    EXPECT_TRUE(m_controller->panel()->isHidden());
    EXPECT_FALSE(m_list.hasFocus());
    EXPECT_EQ(m_visibilityReports, (QList<bool> {true, false}));
}

TEST_F(PreviewTest, OutlivesTheWindowItWasShownOver)
{
    // A window of its own, destroyed while the preview sits over it: panel() is null afterwards,
    // hide(true) still runs, and a later show over m_window works, leaving one true in all.
    auto window = std::make_unique<QWidget>();
    window->resize(680, 400);
    window->show();
    m_controller->show(PreviewItems::text(QStringLiteral("text")), window.get(), nullptr);
    window.reset();
    EXPECT_FALSE(m_controller->panel());
    m_controller->hide(true);
    finishFade();
    m_controller->show(PreviewItems::text(QStringLiteral("text")), &m_window, &m_list);
    EXPECT_EQ(m_visibilityReports, QList<bool> {true});
}

TEST_F(PreviewTest, ButtonsDrawTheirIconsWithoutAnIconTheme)
{
    show(PreviewItems::text(QStringLiteral("text")));
    for (PreviewNavButton *button : {content().previousMatchButton(), content().nextMatchButton(),
                                     content().closeButton(), content().editTextButton()}) {
        // Each button is rendered into a transparent image and its painted pixels counted: more
        // than zero shows an icon was drawn without an icon theme, and fewer than half shows it is
        // an icon rather than a filled box.
        QImage image(button->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        button->render(&image, {}, {}, QWidget::DrawChildren);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
        EXPECT_GT(drawn, 0) << button->toolTip().toStdString();
        EXPECT_LT(drawn, image.width() * image.height() / 2) << button->toolTip().toStdString();
    }
}

TEST_F(PreviewTest, AButtonTakesClicksJustBesideItsIcon)
{
    show(PreviewItems::text(QStringLiteral("text")));
    PreviewNavButton *edit = content().editTextButton();
    // A click at (1, 1), the button's corner beside its icon, still reaches the edit button.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(content().isTextEditing());
    // A press that leaves the button before its release does nothing.
    PreviewNavButton *cancel = content().cancelEditButton();
    QTest::keyClick(&textView(), Qt::Key_A);
    QTest::mousePress(cancel, Qt::LeftButton, {}, QPoint(10, 20));
    // x = -20 lies left of the button, so the release falls outside it and the edit is not
    // cancelled.
    QTest::mouseRelease(cancel, Qt::LeftButton, {}, QPoint(-20, 20));
    EXPECT_TRUE(content().isTextEditing());
}
