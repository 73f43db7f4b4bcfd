/*
 * Tests the tag controls: TagChips' pure layout functions, which wrap chips into rows, count how
 * many show before a "+N" chip and cut titles. It also covers the two tag text fields and, through
 * TagEditingTest, the context menu's chips, the custom tag popover and the Manage Tags sheet. The
 * fixture gives two tagged entries and a tag list of Home and Work. Tests drive the widgets
 * directly and check tagActions' current tags and, after waitForPendingWork, the stored entries.
 * Timers move only when environment->scheduler advances, and some tests grab painted widgets to
 * compare pixels.
 */
#include "EntryActionsSupport.h"
#include "l10n/LanguageManager.h"
#include "model/Graphemes.h"
#include "support/QtPrinters.h"
#include "support/WindowPixels.h"
#include "window/Appearance.h"
#include "window/ShownText.h"
#include "window/tags/CustomTagPopoverCreateRowView.h"
#include "window/tags/CustomTagPopoverViewController.h"
#include "window/tags/ManageTagsViewController.h"
#include "window/tags/MaxLengthTextField.h"
#include "window/tags/MenuActionTextField.h"
#include "window/tags/TagButton.h"
#include "window/tags/TagChips.h"
#include "window/tags/TagHoverContainer.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each case lists chip widths and the expected rows as indexes. The 96 and 97 cases pin the limit
// to a pixel: 100, 100, 96 share a row and 100, 100, 97 do not. A chip of 304 gets a row of its
// own in both its cases, even after a narrow chip.
TEST(TagChips, ChipsWrapAtTheMenuWidth)
{
    const struct
    {
        QList<int> widths;
        QList<QList<int>> rows;
    } cases[] = {
        {{}, {}},
        {{150, 150, 100}, {{0, 1}, {2}}},
        {{100, 100, 96}, {{0, 1, 2}}},
        {{100, 100, 97}, {{0, 1}, {2}}},
        {{304, 10}, {{0}, {1}}},
        {{20, 304, 20}, {{0}, {1}, {2}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TagChips::chipRows(c.widths), c.rows) << c.widths.size();
}

TEST(TagChips, AMenuShowsTheChipsThatFitItsRowsAndAChipToTheOthers)
{
    // widths holds only the chips measured while count is every tag, so count may be far larger.
    // overflowWidth is the "+N" chip that must also fit, and shown is how many tag chips appear
    // before it.
    const struct
    {
        QList<int> widths;
        qsizetype count;
        int overflowWidth;
        int maxRows;
        qsizetype shown;
    } cases[] = {
        // All fit: no chip to the others.
        {{150, 150, 100}, 3, 40, 2, 3},
        // Two rows of 150 + 150; the third chip and the "+1" would need a third row.
        {{150, 150, 150, 150, 100}, 5, 40, 2, 3},
        // Measured only as far as can fit: the "+" chip follows the last that fits.
        {{300, 300, 300}, 2000, 40, 2, 1},
        {{}, 0, 40, 6, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TagChips::shownChipCount(c.widths, c.count, c.overflowWidth, c.maxRows), c.shown)
            << c.widths.size() << " of " << c.count;
}

// At ten per character, width 60 holds six: three before the ellipsis, the ellipsis, and two
// after, so the front takes the odd one. Titles are trimmed first, yet an all-space title comes
// back unchanged although it is wider than its limit. At 20, and for "ab" at 10, only the ellipsis
// is left.
TEST(TagChips, TitlesAreCutAroundAnEllipsisBetweenWholeCharacters)
{
    // Every character is 10 wide, the ellipsis too.
    const TagChips::Measure measure
        = [](const QString &text) { return int(Graphemes::count(text)) * 10; };
    // These are eight accented letters of two code units each. left(6) and right(4) are three and
    // two letters, the same split as the plain ten-letter title at 60, so no accent is cut from
    // its letter.
    const QString accented = QString(QStringLiteral("e\u0301")).repeated(8);
    const struct
    {
        QString title;
        int maxWidth;
        QString shown;
    } cases[] = {
        {QStringLiteral("  Work  "), 100, QStringLiteral("Work")},
        {QStringLiteral("   "), 10, QStringLiteral("   ")},
        {QStringLiteral("abcdefghij"), 60, QStringLiteral("abc…ij")},
        {QStringLiteral("abcdefghij"), 50, QStringLiteral("abc…j")},
        {QStringLiteral("abcdefghij"), 40, QStringLiteral("ab…j")},
        {QStringLiteral("abcdefghij"), 30, QStringLiteral("a…j")},
        {QStringLiteral("abcdefghij"), 20, QStringLiteral("…")},
        {QStringLiteral("ab"), 10, QStringLiteral("…")},
        {accented, 60, accented.left(6) + QStringLiteral("…") + accented.right(4)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TagChips::truncatedChipTitle(c.title, c.maxWidth, measure), c.shown)
            << c.title.toStdString();
}

// The field keeps 20 characters and calls beep once per refused input. The 21st key click is
// dropped, and a setText that would make 21 is refused whole, leaving the old text. A paste is cut
// to fit instead.
TEST(TagFields, TheLimitCountsWholeCharactersAndWaitsForTheInputMethod)
{
    MaxLengthTextField field;
    int beeps = 0;
    field.beep = [&beeps] { ++beeps; };
    EXPECT_EQ(field.maxCharacters(), 20);

    QTest::keyClicks(&field, QStringLiteral("abcdefghijklmnopqrstu"));
    EXPECT_EQ(field.text(), QStringLiteral("abcdefghijklmnopqrst"));
    EXPECT_EQ(beeps, 1);

    // A letter with a combining accent is one character: twenty of them fit.
    const QString accented = QString(QStringLiteral("e\u0301")).repeated(20);
    field.setText(accented);
    EXPECT_EQ(field.text(), accented);
    field.setText(accented + QStringLiteral("a\u0308"));
    EXPECT_EQ(field.text(), accented);
    EXPECT_EQ(beeps, 2);

    // A 30-character paste keeps its first 20.
    field.clear();
    field.insert(QStringLiteral("123456789012345678901234567890"));
    EXPECT_EQ(field.text(), QStringLiteral("12345678901234567890"));

    // Composing text past the limit is left alone until it is committed.
    field.setText(QStringLiteral("abcdefghijklmnopqr"));
    beeps = 0;
    QInputMethodEvent composing(QStringLiteral("xyzw"), {});
    QCoreApplication::sendEvent(&field, &composing);
    EXPECT_EQ(field.text(), QStringLiteral("abcdefghijklmnopqr"));
    EXPECT_EQ(beeps, 0);
    // The commit brings four letters to 18, so only x and y fit, and the refusal of the rest beeps
    // once.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("xyzw"));
    QCoreApplication::sendEvent(&field, &commit);
    EXPECT_EQ(field.text(), QStringLiteral("abcdefghijklmnopqrxy"));
    EXPECT_EQ(beeps, 1);
}

// onCommit moves focus away, so the commit is followed by a focus loss that the field must not
// report; a later plain focus loss is reported once. The window must be active first, or setFocus
// would send no focus events.
TEST(TagFields, ReturnCommitsOnceAndTheFocusLossAfterItIsNotReported)
{
    QWidget window;
    auto *field = new MenuActionTextField(&window);
    auto *other = new QLineEdit(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    int commits = 0;
    int focusLosses = 0;
    field->onCommit = [&] {
        ++commits;
        other->setFocus();
    };
    field->onFocusLost = [&] { ++focusLosses; };
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(focusLosses, 0);
    field->setFocus();
    other->setFocus();
    EXPECT_EQ(focusLosses, 1);
}

// first carries Home, while second carries Work then Home, unlike the list's Home, Work, so a
// rename can be seen to keep each entry's own order.
class TagEditingTest : public EntryActionsFixture
{
protected:
    void SetUp() override
    {
        first
            = textItem(QStringLiteral("first"), [](auto &f) { f.tags = {QStringLiteral("Home")}; });
        second = textItem(QStringLiteral("second"), [](auto &f) {
            f.tags = {QStringLiteral("Work"), QStringLiteral("Home")};
        });
        makeList({first, second});
        tags->addTag(QStringLiteral("Home"));
        tags->addTag(QStringLiteral("Work"));
    }

    // Rows are looked up by name each time instead of kept, since the popover replaces its rows.
    // Null entries are skipped, and nullptr means no row has that name.
    CustomTagPopoverTagRowView *popoverRow(const QString &name) const
    {
        for (const auto &row : list->tagActions().tagPreviewPopover()->rows()) {
            if (row && row->tagName() == name)
                return row;
        }
        return nullptr;
    }

    ClipboardItem first;
    ClipboardItem second;
};

// Chips follow the tag list's order, so index 1 is Work: clicking it adds Work after Home, and a
// click on a fresh menu takes it off. Editing starts only once startEditingDelay passes on the
// fake scheduler. The rename trims the name and replaces the tag where it stands, in the list and
// in each entry, as second's Work, House shows.
TEST_F(TagEditingTest, AChipTogglesTheTagAndARenameInAChipRenamesTheTag)
{
    std::unique_ptr<QMenu> menu = list->contextMenu(rowOf(first.id));
    auto chips = chipsItem(*menu)->defaultWidget()->findChildren<TagHoverContainer *>();
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips.at(0)->tagText(), QStringLiteral("Home"));
    chips.at(1)->mainButton()->click();
    EXPECT_EQ(list->tagActions().currentTags(first.id),
              (QStringList {QStringLiteral("Home"), QStringLiteral("Work")}));
    ASSERT_TRUE(environment->history->waitForPendingWork());
    EXPECT_EQ(stored(first.id).tags, list->tagActions().currentTags(first.id));

    menu = list->contextMenu(rowOf(first.id));
    chips = chipsItem(*menu)->defaultWidget()->findChildren<TagHoverContainer *>();
    chips.at(1)->mainButton()->click();
    EXPECT_EQ(list->tagActions().currentTags(first.id), QStringList {QStringLiteral("Home")});

    // Rename, type and Return: the tag is renamed everywhere.
    menu = list->contextMenu(rowOf(first.id));
    TagHoverContainer *home
        = chipsItem(*menu)->defaultWidget()->findChildren<TagHoverContainer *>().at(0);
    home->scheduleStartEditing();
    environment->scheduler.advance(TagHoverContainer::startEditingDelay);
    ASSERT_TRUE(home->isEditing());
    // Clicking the chip while it edits does nothing.
    home->mainButton()->click();
    EXPECT_EQ(list->tagActions().currentTags(first.id), QStringList {QStringLiteral("Home")});
    home->editField()->setText(QStringLiteral("  House "));
    QTest::keyClick(home->editField(), Qt::Key_Return);
    EXPECT_FALSE(home->isEditing());
    EXPECT_EQ(tags->tagNames(), (QStringList {QStringLiteral("House"), QStringLiteral("Work")}));
    EXPECT_EQ(list->tagActions().currentTags(first.id), QStringList {QStringLiteral("House")});
    EXPECT_EQ(list->tagActions().currentTags(second.id),
              (QStringList {QStringLiteral("Work"), QStringLiteral("House")}));
    ASSERT_TRUE(environment->history->waitForPendingWork());
    EXPECT_EQ(stored(second.id).tags, list->tagActions().currentTags(second.id));
}

TEST_F(TagEditingTest, AChipsTitleReadsLikeTheMenusOwnItems)
{
    // A tag named as a menu item is: its title and the item's must look the same, in size and
    // colour, whether the entry carries the tag or not.
    for (const bool carried : {false, true}) {
        // Copy is also a menu item's title, so the chip's text and the item's text can be compared
        // in one grab, converted to RGB32 for the pixel helpers.
        tags->addTag(QStringLiteral("Copy"));
        const ClipboardItem &entry = carried ? second : first;
        if (carried)
            list->tagActions().toggleTag(QStringLiteral("Copy"), entry.id);
        std::unique_ptr<QMenu> menu = list->contextMenu(rowOf(entry.id));
        menu->adjustSize();
        const QImage picture = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);

        QRect chipText;
        for (TagHoverContainer *chip :
             chipsItem(*menu)->defaultWidget()->findChildren<TagHoverContainer *>()) {
            if (chip->tagText() == u"Copy") {
                const QRect button(chip->mainButton()->mapTo(menu.get(), QPoint()),
                                   chip->mainButton()->size());
                // Right of the symbol.
                chipText = button.adjusted(20, 0, 0, 0);
            }
        }
        ASSERT_FALSE(chipText.isEmpty());
        // Inside the menu's frame.
        const QRect itemText
            = menu->actionGeometry(action(*menu, QStringLiteral("Copy"))).adjusted(4, 0, -4, 0);

        // The rows that hold ink, and the ink's colour.
        const auto ink = [&picture](const QRect &area) {
            // The area's commonest colour is taken as background. Each pixel row holding other
            // colours widens the span from the first to the last inked row, so ink on rows 5 and
            // 14 gives a height of 10.
            const QColor background = WindowPixels::dominantColor(picture, area);
            int top = area.bottom();
            int bottom = area.top();
            for (int y = area.top(); y <= area.bottom(); ++y) {
                if (WindowPixels::inkCount(picture, QRect(area.left(), y, area.width(), 1),
                                           background)
                    > 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
            return std::pair(bottom - top + 1,
                             WindowPixels::strongestInk(picture, area, background));
        };
        const auto [chipHeight, chipInk] = ink(chipText);
        const auto [itemHeight, itemInk] = ink(itemText);
        // Heights may differ by one pixel, and a contrast ratio under 1.25 means the two inks are
        // nearly the same colour.
        EXPECT_NEAR(chipHeight, itemHeight, 1) << "carried " << carried;
        EXPECT_LT(Appearance::contrastRatio(chipInk, itemInk), 1.25)
            << "carried " << carried << ": " << chipInk.name().toStdString() << " and "
            << itemInk.name().toStdString();
    }
}

TEST_F(TagEditingTest, WithThousandsOfTagsTheMenuStaysSmallAndALastChipLeadsToTheRest)
{
    QList<Tag> many;
    for (int i = 0; i < 2000; ++i)
        many.append(Tag {QUuid::createUuid(), QStringLiteral("tag %1").arg(i), TagColor::red});
    tags->setTags(many);

    std::unique_ptr<QMenu> menu = list->contextMenu(rowOf(first.id));
    QWidget *chipsView = chipsItem(*menu)->defaultWidget();
    chipsView->adjustSize();
    // The chip view may be no taller than maxMenuRows chips, the spacing between them and 8 more,
    // and fewer than a hundred chips may be built for the 2000 tags.
    const int rowsHeight = TagChips::maxMenuRows * TagChips::chipHeight
        + (TagChips::maxMenuRows - 1) * TagChips::spacing + 8;
    EXPECT_LE(chipsView->sizeHint().height(), rowsHeight);
    const auto chips = chipsView->findChildren<TagHoverContainer *>();
    ASSERT_GT(chips.size(), 0);
    EXPECT_LT(chips.size(), 100);

    // The last chip says how many are left out and opens the popover with every tag.
    QList<TagButton *> more;
    // The "+N" chip is the only TagButton whose parent is not a TagHoverContainer, and N is 2000
    // minus the tag chips shown.
    for (TagButton *button : chipsView->findChildren<TagButton *>()) {
        if (!qobject_cast<TagHoverContainer *>(button->parentWidget()))
            more.append(button);
    }
    ASSERT_EQ(more.size(), 1);
    EXPECT_EQ(more.first()->text(),
              ShownText::actionTitle(
                  ShownText::isolated(QStringLiteral("+%1").arg(2000 - chips.size()))));
    more.first()->click();
    // The popover may appear after the click returns, so the test waits for it before counting a
    // row per tag.
    ASSERT_TRUE(waitUntil([this] { return list->tagActions().tagPreviewPopover() != nullptr; }));
    EXPECT_EQ(list->tagActions().tagPreviewPopover()->rows().size(), 2000);
}

TEST_F(TagEditingTest, ThePopoverTogglesCreatesRenamesDeletesAndMoves)
{
    list->tagActions().presentCustomTagPopover(first.id, rowOf(first.id));
    CustomTagPopoverViewController *popover = list->tagActions().tagPreviewPopover();
    ASSERT_TRUE(popover);
    // The label's first number is the tag list's count: two now, and three after the create below.
    EXPECT_EQ(popover->countLabel()->text(), QStringLiteral("2/15"));
    ASSERT_TRUE(popoverRow(QStringLiteral("Home")));
    EXPECT_TRUE(popoverRow(QStringLiteral("Home"))->isSelectedTag());
    EXPECT_FALSE(popoverRow(QStringLiteral("Work"))->isSelectedTag());
    const QList<CustomTagPopoverTagModel> models
        = list->tagActions().customTagPopoverModels(first.id);
    // The models mark the ends of the list: the first tag can move neither up nor to the front,
    // and the last cannot move down.
    EXPECT_FALSE(models.at(0).canMoveUp);
    EXPECT_FALSE(models.at(0).canMoveToFront);
    EXPECT_TRUE(models.at(0).canMoveDown);
    EXPECT_FALSE(models.at(1).canMoveDown);

    popoverRow(QStringLiteral("Work"))->handleToggleCircle();
    EXPECT_EQ(list->tagActions().currentTags(first.id),
              (QStringList {QStringLiteral("Home"), QStringLiteral("Work")}));

    // Created trimmed and put on the entry.
    CustomTagPopoverCreateRowView *create = popover->createRow();
    create->showInputField();
    create->inputField()->setText(QStringLiteral("  Trip  "));
    create->confirmCreate();
    EXPECT_EQ(tags->tagNames().last(), QStringLiteral("Trip"));
    EXPECT_TRUE(list->tagActions().currentTags(first.id).endsWith(QStringLiteral("Trip")));
    EXPECT_EQ(popover->countLabel()->text(), QStringLiteral("3/15"));
    // A name the list has already is refused with a beep, and the field stays open.
    create->showInputField();
    create->inputField()->setText(QStringLiteral("Trip"));
    create->confirmCreate();
    EXPECT_EQ(environment->beeps, 1);
    EXPECT_FALSE(create->inputField()->isHidden());

    // Renamed: accepted, and refused (another tag has that name but for letter case).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CustomTagPopoverTagRowView *work = popoverRow(QStringLiteral("Work"));
    work->beginEditing();
    work->editField()->setText(QStringLiteral("Office"));
    work->endEditing(true);
    EXPECT_EQ(work->tagName(), QStringLiteral("Office"));
    EXPECT_TRUE(tags->tagNames().contains(QStringLiteral("Office")));
    EXPECT_TRUE(list->tagActions().currentTags(second.id).contains(QStringLiteral("Office")));
    work->beginEditing();
    work->editField()->setText(QStringLiteral("home"));
    work->endEditing(true);
    // The refusal keeps the old name and adds a second beep.
    EXPECT_EQ(work->tagName(), QStringLiteral("Office"));
    EXPECT_EQ(environment->beeps, 2);
    EXPECT_FALSE(tags->tagNames().contains(QStringLiteral("home")));

    // Moves: the first tag cannot go up.
    EXPECT_FALSE(popoverRow(QStringLiteral("Home"))->onMoveUpRequested(QStringLiteral("Home")));
    EXPECT_TRUE(popoverRow(QStringLiteral("Trip"))->onMoveToFrontRequested(QStringLiteral("Trip")));
    EXPECT_EQ(tags->tagNames().first(), QStringLiteral("Trip"));
    // The popover's rows show the new order only after the replaced rows are flushed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(popover->rows().first()->tagName(), QStringLiteral("Trip"));

    // Deleted on the second click: gone from the list, the entries and the store.
    CustomTagPopoverTagRowView *home = popoverRow(QStringLiteral("Home"));
    // The first call only arms the confirmation; the tag stays in the list until the second.
    home->handleDeleteTag();
    EXPECT_TRUE(home->isDeleteConfirming());
    EXPECT_TRUE(tags->tagNames().contains(QStringLiteral("Home")));
    home->handleDeleteTag();
    EXPECT_FALSE(tags->tagNames().contains(QStringLiteral("Home")));
    EXPECT_FALSE(list->tagActions().currentTags(first.id).contains(QStringLiteral("Home")));
    EXPECT_FALSE(list->tagActions().currentTags(second.id).contains(QStringLiteral("Home")));
    ASSERT_TRUE(environment->history->waitForPendingWork());
    EXPECT_FALSE(stored(second.id).tags.contains(QStringLiteral("Home")));
}

TEST_F(TagEditingTest, ThePopoversNewTagFieldKeepsClearOfTheTagAboveIt)
{
    // Names of tall glyphs in the desktop's font, as many as fit without scrolling.
    for (const QString &name :
         {QStringLiteral("工作"), QStringLiteral("个人"), QStringLiteral("稍后阅读")})
        tags->addTag(name);
    list->tagActions().presentCustomTagPopover(first.id, rowOf(first.id));
    CustomTagPopoverViewController *popover = list->tagActions().tagPreviewPopover();
    ASSERT_TRUE(popover);
    popover->createRow()->showInputField();
    QCoreApplication::processEvents();

    const QWidget *lastRow = popover->rows().last();
    const QWidget *field = popover->createRow()->inputField();
    // pillBottom is the last pixel row of the last tag row and fieldTop the field's first row,
    // both in popover coordinates. fieldTop − pillBottom − 1 therefore counts the rows strictly
    // between them.
    const int pillBottom = lastRow->mapTo(popover, QPoint(0, lastRow->height() - 1)).y();
    const int fieldTop = field->mapTo(popover, QPoint()).y();
    EXPECT_GE(fieldTop - pillBottom - 1, 4)
        << "rows end at " << pillBottom << ", field at " << fieldTop;
    // And nothing drawn between them.
    const QImage picture = popover->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The gap is at least one row tall so the rectangle stays valid even if the two touch. With a
    // tolerance of 24, no pixel in it may differ from its dominant colour.
    const QRect gap(field->mapTo(popover, QPoint()).x(), pillBottom + 1, field->width(),
                    std::max(fieldTop - pillBottom - 1, 1));
    EXPECT_EQ(WindowPixels::inkCount(picture, gap, WindowPixels::dominantColor(picture, gap), 24),
              0);
    // The field shows whole inside the popover.
    EXPECT_LE(field->mapTo(popover, QPoint(0, field->height())).y(), popover->height());
}

TEST_F(TagEditingTest, CreatingANameTheEntryCarriesKeepsItOn)
{
    // "Trip" is on the entry but not in the tag list.
    list->tagActions().toggleTag(QStringLiteral("Trip"), first.id);
    list->tagActions().presentCustomTagPopover(first.id, rowOf(first.id));
    CustomTagPopoverCreateRowView *create = list->tagActions().tagPreviewPopover()->createRow();
    create->showInputField();
    create->inputField()->setText(QStringLiteral("Trip"));
    // Creating a name the entry already carries adds it to the list without toggling it off or
    // adding it twice to the entry.
    create->confirmCreate();
    EXPECT_TRUE(tags->tagNames().contains(QStringLiteral("Trip")));
    EXPECT_EQ(list->tagActions().currentTags(first.id),
              (QStringList {QStringLiteral("Home"), QStringLiteral("Trip")}));
}

TEST_F(TagEditingTest, ADeleteConfirmationLapsesAfterItsTime)
{
    list->tagActions().presentCustomTagPopover(first.id, rowOf(first.id));
    CustomTagPopoverTagRowView *home = popoverRow(QStringLiteral("Home"));
    home->handleDeleteTag();
    ASSERT_TRUE(home->isDeleteConfirming());
    // After deleteConfirmTimeout on the fake scheduler the armed row disarms by itself.
    environment->scheduler.advance(CustomTagPopoverTagRowView::deleteConfirmTimeout);
    EXPECT_FALSE(home->isDeleteConfirming());
    home->handleDeleteTag();
    // Pressing Work's delete disarms Home again and only arms Work, so both tags remain.
    popoverRow(QStringLiteral("Work"))->handleDeleteTag();
    EXPECT_FALSE(home->isDeleteConfirming());
    EXPECT_EQ(tags->tagNames().size(), 2);
}

TEST_F(TagEditingTest, TheManageTagsSheetDeletesOneExactName)
{
    // A lowercase work tag sits beside Work and is put on first, so the delete must match the name
    // exactly.
    tags->addTag(QStringLiteral("work"));
    list->tagActions().toggleTag(QStringLiteral("work"), first.id);
    QWidget window;
    // The table goes into a shown window so the sheet has a parent to be window-modal to.
    list->tableView()->setParent(&window);
    window.show();

    list->tagActions().openManageTagsWindow();
    ManageTagsViewController *sheet = list->tagActions().manageTagsWindow();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->parentWidget(), &window);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    sheet->deleteTag(QStringLiteral("Work"));
    QMessageBox *alert = sheet->pendingAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    // The alert, as plain text, shows the name in curly quotes wrapped in the Unicode isolate
    // marks U+2068 and U+2069.
    EXPECT_TRUE(alert->text().contains(QStringLiteral("“") + QChar(0x2068) + QStringLiteral("Work")
                                       + QChar(0x2069) + QStringLiteral("”")));
    QStringList buttons;
    for (QAbstractButton *button : alert->buttons())
        buttons << button->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancel")));
    ASSERT_TRUE(buttons.contains(QStringLiteral("Delete")));
    alert->buttons().at(buttons.indexOf(QStringLiteral("Delete")))->click();

    EXPECT_EQ(tags->tagNames(), (QStringList {QStringLiteral("Home"), QStringLiteral("work")}));
    EXPECT_EQ(list->tagActions().currentTags(second.id), QStringList {QStringLiteral("Home")});
    EXPECT_EQ(list->tagActions().currentTags(first.id),
              (QStringList {QStringLiteral("Home"), QStringLiteral("work")}));
    ASSERT_TRUE(environment->history->waitForPendingWork());
    EXPECT_EQ(stored(second.id).tags, QStringList {QStringLiteral("Home")});
    // The table is taken back out before window, a local, destroys its children.
    list->tableView()->setParent(nullptr);
}

// The Manage Tags sheet and its confirmation follow a change of the interface language while
// they are open, into Chinese and back.
TEST_F(TagEditingTest, TheManageTagsSheetFollowsALanguageChange)
{
    QWidget window;
    list->tableView()->setParent(&window);
    window.show();
    LanguageManager &language = LanguageManager::shared();
    const AppLanguage before = language.currentLanguage();
    // The guard restores the language and the table's parent even when an ASSERT returns early.
    const auto restore = qScopeGuard([&] {
        language.setLanguage(before);
        list->tableView()->setParent(nullptr);
    });
    language.setLanguage(AppLanguage::english);
    list->tagActions().openManageTagsWindow();
    ManageTagsViewController *sheet = list->tagActions().manageTagsWindow();
    ASSERT_TRUE(sheet);
    sheet->deleteTag(QStringLiteral("Work"));
    const QMessageBox *alert = sheet->pendingAlert();
    ASSERT_TRUE(alert);
    // The titles and the text, then the sheet's buttons and the confirmation's, each sorted.
    const auto texts = [&] {
        QStringList sheetButtons;
        // Buttons inside the alert are left out here so each is counted once. Sorting compares
        // code units, so the order does not depend on the locale.
        for (const QPushButton *button : sheet->findChildren<QPushButton *>()) {
            if (!alert->isAncestorOf(button))
                sheetButtons.append(button->text());
        }
        QStringList alertButtons;
        for (const QAbstractButton *button : alert->buttons())
            alertButtons.append(button->text());
        sheetButtons.sort();
        alertButtons.sort();
        return QStringList {sheet->windowTitle(), alert->windowTitle(), alert->text()}
        + sheetButtons + alertButtons;
    };
    const QString work = QStringLiteral(u"“") + QChar(0x2068) + QStringLiteral("Work")
        + QChar(0x2069) + QStringLiteral(u"”");
    // Each switch expects the sheet title, the alert title and the alert text with the isolated
    // name, then the sheet's and the alert's buttons, each sorted. The same alert is read again,
    // so it must be relabelled in place.
    const struct
    {
        AppLanguage language;
        QStringList texts;
    } switches[] = {
        {AppLanguage::chinese,
         {QStringLiteral(u"管理标签"), QStringLiteral(u"删除标签"),
          QStringLiteral(u"确定要删除") + work
              + QStringLiteral(u"吗？此标签将从所有相关条目中移除。"),
          QStringLiteral(u"删除"), QStringLiteral(u"删除"), QStringLiteral(u"完成"),
          QStringLiteral(u"删除"), QStringLiteral(u"取消")}},
        {AppLanguage::english,
         {QStringLiteral("Manage Tags"), QStringLiteral("Delete Tag"),
          QStringLiteral("Are you sure you want to delete ") + work
              + QStringLiteral("? This tag will be removed from all related items."),
          QStringLiteral("Delete"), QStringLiteral("Delete"), QStringLiteral("Done"),
          QStringLiteral("Cancel"), QStringLiteral("Delete")}},
    };
    for (const auto &change : switches) {
        language.setLanguage(change.language);
        // The rows of the other language go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(texts(), change.texts);
    }
}

} // namespace
