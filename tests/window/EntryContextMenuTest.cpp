/*
 * Checks the history list's per-entry context menu and the entry actions behind it. Each test
 * fills a list through the shared fixture. It then either inspects the menu built for a row or
 * calls entryActions directly by entry id. Results are read back from the recorded pastes and
 * previews, the fake pasteboard and file manager, the hide and beep counts, and captured standard
 * output. The last tests cover deletion, where the selection afterwards depends on which row went
 * and on whether the delete came from the selection or from the menu.
 */
#include "EntryActionsSupport.h"
#include "capture/ClipboardMonitor.h"
#include "l10n/LanguageManager.h"
#include "platform/clipboard/PasteboardType.h"
#include "support/QtPrinters.h"
#include "support/StdoutCapture.h"
#include "support/TestImages.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using EntryContextMenuTest = EntryActionsFixture;

TEST_F(EntryContextMenuTest, ItemsFollowTheKindOfEntry)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("report.txt"));
    const ClipboardItem text = textItem(QStringLiteral("hello"));
    const ClipboardItem file = makeItem(ClipboardContentType::file, path,
                                        [&](ClipboardItem::Fields &f) { f.filePath = path; });
    const ClipboardItem emptyImage = makeItem(ClipboardContentType::image, std::nullopt);
    const ClipboardItem storedImage
        = makeItem(ClipboardContentType::image, std::nullopt, [](auto &f) {
              f.imageFileName = QStringLiteral("a.png");
              f.isFavorite = true;
          });
    makeList({text, file, emptyImage, storedImage});

    // Every menu is its head, then these common items, then the favourite toggle, then the tag
    // block and Delete.
    const QStringList tail {QStringLiteral("Paste"), QStringLiteral("Copy"), QStringLiteral("-")};
    const QStringList tagsAndDelete {QStringLiteral("-"),     QStringLiteral("[chips]"),
                                     QStringLiteral("Tags…"), QStringLiteral("Manage Tags"),
                                     QStringLiteral("-"),     QStringLiteral("Delete")};
    // Only the head and the favourite title differ between entries. Text and file entries each get
    // their own first item, an image with no file or bytes gets no head at all, and a favourite
    // shows Unfavorite.
    const struct
    {
        QUuid id;
        QStringList head;
        QString favourite;
    } cases[] = {
        {text.id,
         {QStringLiteral("Preview Text"), QStringLiteral("-")},
         QStringLiteral("Favorite")},
        {file.id,
         {QStringLiteral("Show in File Manager"), QStringLiteral("-")},
         QStringLiteral("Favorite")},
        {emptyImage.id, {}, QStringLiteral("Favorite")},
        {storedImage.id,
         {QStringLiteral("Preview Image"), QStringLiteral("-")},
         QStringLiteral("Unfavorite")},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<QMenu> menu = list->contextMenu(rowOf(c.id));
        ASSERT_TRUE(menu);
        EXPECT_EQ(layout(*menu), c.head + tail + QStringList {c.favourite} + tagsAndDelete);
        // Every item is enabled for these entries, including Paste and Copy on the empty image.
        for (const QAction *item : menu->actions())
            EXPECT_TRUE(item->isEnabled());
    }
    // Rows -1 and 4 fall outside the four rows, so no menu is built for them.
    EXPECT_FALSE(list->contextMenu(-1));
    EXPECT_FALSE(list->contextMenu(4));

    // The language is switched back right after the menu is built and before any check, so the
    // shared setting never stays Chinese past this point.
    LanguageManager::shared().setLanguage(AppLanguage::chinese);
    const QStringList chinese = layout(*list->contextMenu(rowOf(file.id)));
    LanguageManager::shared().setLanguage(AppLanguage::english);
    EXPECT_EQ(chinese.first(), QStringLiteral("在文件管理器中显示"));
    // Looks at the first item and at the one right after 标签…, so the translated menu is checked
    // for order as well as for wording.
    EXPECT_EQ(chinese.at(chinese.indexOf(QStringLiteral("标签…")) + 1), QStringLiteral("管理标签"));
}

TEST_F(EntryContextMenuTest, TitlesShowAmpersandsAsThemselves)
{
    makeList({textItem(QStringLiteral("x"))});
    // The tag is added after the list exists, and the menu built afterwards still shows it as a
    // chip.
    tags->addTag(QStringLiteral("R&D"));
    const std::unique_ptr<QMenu> menu = list->contextMenu(0);
    const QWidgetAction *chips = chipsItem(*menu);
    ASSERT_TRUE(chips);
    // Each tag is a push button inside the chips widget, so one tag gives one button. Its text
    // doubles the & so that Qt shows the character rather than taking it as a shortcut marker.
    const auto buttons = chips->defaultWidget()->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 1);
    // Isolated, so that bidirectional controls in a name reorder nothing around it.
    EXPECT_EQ(buttons.first()->text(), QChar(0x2068) + QStringLiteral("R&&D") + QChar(0x2069));
}

TEST_F(EntryContextMenuTest, ActionsReachTheirEntry)
{
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("report.txt"));
    QFile(path).open(QIODevice::WriteOnly);
    const ClipboardItem text = textItem(QStringLiteral("hello"));
    const ClipboardItem file = makeItem(ClipboardContentType::file, path,
                                        [&](ClipboardItem::Fields &f) { f.filePath = path; });
    makeList({text, file});

    // Paste and text preview go to the callbacks given to the controller, which record the entry's
    // id.
    list->entryActions().pasteFromMenu(text.id);
    list->entryActions().previewTextFromMenu(text.id);
    EXPECT_EQ(pasted, QList<QUuid> {text.id});
    EXPECT_EQ(previewed, QList<QUuid> {text.id});

    // Showing a file hands its path to the file manager and hides the window once.
    list->entryActions().showInFinderFromMenu(file.id);
    EXPECT_EQ(fileManager.shownItems, QStringList {path});
    EXPECT_EQ(hides, 1);
    // When nothing on the desktop can show it, the user hears so, the window stays and the
    // log says why.
    fileManager.failure = QStringLiteral("xdg-open found no application to open folders with");
    {
        StdoutCapture output;
        // The log line joins the path and the failure text from the file manager.
        list->entryActions().showInFinderFromMenu(file.id);
        EXPECT_EQ(output.lines(),
                  QStringList {QStringLiteral("Could not show ") + path
                               + QStringLiteral(": xdg-open found no application to open folders "
                                                "with")});
    }
    // The file manager was still asked a second time, one beep followed, and the hide count stays
    // at 1.
    EXPECT_EQ(fileManager.shownItems.size(), 2);
    EXPECT_EQ(environment->beeps, 1);
    EXPECT_EQ(hides, 1);

    // Gone from the shown rows: nothing happens.
    list->searchText = QStringLiteral("no such entry");
    // Actions look entries up among the filtered rows, not in the history, so filtering alone is
    // enough to stop them.
    environment->applyFilter(*list, false);
    list->entryActions().pasteFromMenu(text.id);
    list->entryActions().showInFinderFromMenu(file.id);
    list->entryActions().copyFromMenu(text.id);
    EXPECT_EQ(pasted.size(), 1);
    EXPECT_EQ(fileManager.shownItems.size(), 2);
    EXPECT_TRUE(pasteboard.writes().isEmpty());
}

TEST_F(EntryContextMenuTest, CopyWritesTheEntryOrLeavesTheClipboardAlone)
{
    const ClipboardItem link
        = makeItem(ClipboardContentType::url, QStringLiteral("https://example.org/a"),
                   [](auto &f) { f.htmlRepresentation = QByteArray("<a>x</a>"); });
    const ClipboardItem htmlOnly = makeItem(ClipboardContentType::text, std::nullopt, [](auto &f) {
        f.htmlRepresentation = QByteArray("<b>bold</b>");
    });
    const ClipboardItem missingImage
        = makeItem(ClipboardContentType::image, std::nullopt,
                   [](auto &f) { f.imageFileName = QStringLiteral("gone.png"); });
    const ClipboardItem badName = makeItem(ClipboardContentType::image, std::nullopt, [](auto &f) {
        f.imageFileName = QStringLiteral("../settings.conf");
    });
    const ClipboardItem image = makeItem(ClipboardContentType::image, std::nullopt, [](auto &f) {
        f.imageFileName = QStringLiteral("p.jpg");
    });
    makeList({link, htmlOnly, missingImage, badName, image});
    const QByteArray jpeg = encodedImage(QSize(8, 6), Qt::red, "jpeg");
    ASSERT_TRUE(images().writeFile(QStringLiteral("p.jpg"), jpeg));
    int announced = 0;
    // The observer runs before each write and compares the write count with its running count. The
    // two match only if every announcement comes before its write.
    const NotificationCenter::Token token = notifications.addObserver(
        ClipboardMonitor::internalCopyWillWriteNotification, [&](const auto &) {
            // Capture hears of the write before it happens.
            EXPECT_EQ(pasteboard.writes().size(), announced);
            ++announced;
        });

    list->entryActions().copyFromMenu(link.id);
    list->entryActions().copyFromMenu(htmlOnly.id);
    list->entryActions().copyFromMenu(image.id);
    ASSERT_EQ(pasteboard.writes().size(), 3);
    // A link that has HTML writes the plain string, the uri-list and the HTML, in that order.
    EXPECT_EQ(
        pasteboard.writes().at(0).types(),
        (QStringList {PasteboardType::string, PasteboardType::uriList, PasteboardType::html}));
    EXPECT_EQ(pasteboard.writes().at(1).types(), QStringList {PasteboardType::html});
    EXPECT_EQ(pasteboard.writes().at(2).data(PasteboardType::jpeg), jpeg);
    // Besides its own JPEG bytes, the image write also carries PNG data.
    EXPECT_TRUE(pasteboard.writes().at(2).data(PasteboardType::png));
    EXPECT_EQ(environment->beeps, 0);

    // Nothing to write: the user's clipboard is neither cleared nor replaced, and a beep says so.
    list->entryActions().copyFromMenu(missingImage.id);
    list->entryActions().copyFromMenu(badName.id);
    EXPECT_EQ(pasteboard.writes().size(), 3);
    EXPECT_EQ(pasteboard.clearCount(), 0);
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(environment->beeps, 2);
    // The observer captures locals by reference, so it is removed before they go out of scope.
    notifications.removeObserver(token);
}

TEST_F(EntryContextMenuTest, DeletingMovesTheSelectionByTheRowThatWent)
{
    // Each case gives the number of rows, the row deleted, and the row selected afterwards.
    // Deleting the last row selects the row above it. Any other delete leaves the selection on the
    // row that moved up. A list that becomes empty selects -1.
    const struct
    {
        int rows;
        int deleted;
        int selectedAfter;
    } cases[] = {{5, 4, 3}, {5, 2, 2}, {5, 0, 0}, {1, 0, -1}};
    for (const auto &c : cases) {
        QList<ClipboardItem> items;
        for (int i = 0; i < c.rows; ++i)
            items << textItem(QStringLiteral("entry ") + QString::number(i));
        makeList(items);
        list->tableView()->resize(680, 500);
        list->tableView()->show();
        // next is the entry just below the deleted row, and it should end up at selectedAfter.
        // There is none when the deleted row is the last row or the list becomes empty. For
        // example, with 5 rows and row 2 deleted, old row 3 becomes row 2.
        const QUuid next = c.selectedAfter >= 0 && c.deleted < c.rows - 1
            ? list->filteredItems().at(c.deleted + 1).id
            : QUuid();
        list->tableView()->setCurrentIndex(list->tableView()->model()->index(c.deleted, 0));
        // The view may refuse input until the removal finishes, so the checks wait until it
        // accepts input again.
        list->deleteSelectedItem();
        ASSERT_TRUE(waitUntil([&] { return list->tableView()->acceptsInput(); }));
        EXPECT_EQ(list->filteredItems().size(), c.rows - 1);
        EXPECT_EQ(list->selectedRow(), c.selectedAfter) << c.rows << " rows, deleted " << c.deleted;
        if (!next.isNull()) {
            EXPECT_EQ(list->filteredItems().at(c.selectedAfter).id, next);
        }
        // Drains this case's work before makeList replaces the environment for the next case.
        TearDown();
    }
}

TEST_F(EntryContextMenuTest, DeletingFromTheMenuLeavesTheSelectionToTheList)
{
    QList<ClipboardItem> items;
    for (int i = 0; i < 4; ++i)
        items << textItem(QStringLiteral("entry ") + QString::number(i));
    makeList(items);
    list->tableView()->resize(680, 500);
    list->tableView()->show();
    // The selection sits on row 3, away from row 1, which the menu deletes.
    list->tableView()->setCurrentIndex(list->tableView()->model()->index(3, 0));
    const QUuid selected = list->filteredItems().at(3).id;
    const QUuid deleted = list->filteredItems().at(1).id;

    const std::unique_ptr<QMenu> menu = list->contextMenu(1);
    action(*menu, QStringLiteral("Delete"))->trigger();
    // A delete from the menu leaves the view taking input both right after the trigger and once
    // the row is gone.
    EXPECT_TRUE(list->tableView()->acceptsInput());
    ASSERT_TRUE(waitUntil([&] { return list->filteredItems().size() == 3; }));
    EXPECT_TRUE(list->tableView()->acceptsInput());
    // The selection follows its entry, which is now at row 2 because row 1 went.
    EXPECT_EQ(list->filteredItems().at(list->selectedRow()).id, selected);
    EXPECT_EQ(environment->history->items().size(), 3);
    // A null id from stored shows that the entry left the history, not just the filtered rows.
    EXPECT_TRUE(stored(deleted).id.isNull());
}

} // namespace
