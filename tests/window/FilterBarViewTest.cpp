/*
 * Exercises the filter bar: six fixed category buttons, then as many tag buttons as the remaining
 * width allows, at most three in these cases. Any tags left over are reached through a "+N"
 * overflow button and its menu. Each test builds a bar over a tag manager whose settings live in a
 * temporary folder and records every selection the bar reports. The tests check titles, widths,
 * selected styling and rendered pixels. Tag names are shown as plain text, with ampersands escaped
 * and isolate marks added around names in the overflow menu.
 */
#include "window/filterbar/FilterBarView.h"

#include "l10n/LanguageManager.h"
#include "model/tags/TagManager.h"
#include "platform/core/UserDefaults.h"
#include "support/QtPrinters.h"
#include "support/WindowPixels.h"
#include "window/Appearance.h"
#include "window/filterbar/FilterButton.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {
class FilterBarTest : public ::testing::Test
{
protected:
    // Tags are added to the shared manager before the bar is built, so the bar starts with them.
    // Callers that build several bars clear the tags first.
    void makeBar(const QStringList &tagNames, int width = 680)
    {
        for (const QString &name : tagNames)
            tags.addTag(name);
        bar = std::make_unique<FilterBarView>(tags);
        bar->resize(width, 32);
        bar->show();
        bar->onFilterSelected = [this](const FilterCategory &category) { selections << category; };
    }

    QStringList tagTitles() const
    {
        QStringList titles;
        for (const FilterButton *button : bar->tagButtons())
            titles << button->title();
        return titles;
    }

    // Where the tag row starts, after the six fixed buttons.
    int tagRowStart() const { return bar->baseButtons().last()->geometry().right() + 1 + 8; }

    // Gives the width a lone title needs. The cap passed is far above any title, so no title is
    // cut.
    static int widthFor(const QString &title)
    {
        return tagButtonWidths({title}, 10'000, FilterButton::titleFont(QFont())).constFirst();
    }

    // Members are built in declaration order: the folder, then the defaults file inside it, then
    // the tags stored there.
    QTemporaryDir dir;
    UserDefaults defaults {dir.filePath(QStringLiteral("settings.conf"))};
    TagManager tags {defaults};
    std::unique_ptr<FilterBarView> bar;
    QList<FilterCategory> selections;
};
} // namespace

TEST_F(FilterBarTest, FixedButtonsThenAtMostThreeTagsAndTheRestInAMenu)
{
    const struct
    {
        QStringList tags;
        QStringList shown;
        QStringList hidden;
        QString overflow;
    } cases[] = {
        {{}, {}, {}, {}},
        {{"a", "b"}, {"a", "b"}, {}, {}},
        {{"a", "b", "c", "d", "e"}, {"a", "b", "c"}, {"d", "e"}, "+2"},
    };
    // The cases share one tag manager, so its tags are cleared before each bar is built. The last
    // case, with five tags, leaves behind the bar that the checks after the loop use.
    for (const auto &c : cases) {
        tags.setTags({});
        makeBar(c.tags);
        ASSERT_EQ(bar->baseButtons().size(), 6);
        EXPECT_EQ(bar->baseButtons().first()->title(), "All");
        EXPECT_EQ(tagTitles(), c.shown);
        EXPECT_EQ(bar->hiddenTagNames(), c.hidden);
        EXPECT_EQ(bar->overflowButton() ? bar->overflowButton()->title() : QString(), c.overflow);
    }

    // The overflow menu exists only after its button has been clicked.
    QTest::mouseClick(bar->overflowButton(), Qt::LeftButton);
    ASSERT_NE(bar->overflowMenu(), nullptr);
    QStringList items;
    for (const QAction *action : bar->overflowMenu()->actions())
        items << action->text();
    // Names set apart, so that a bidirectional control in one reorders nothing else.
    EXPECT_EQ(items,
              (QStringList {QChar(0x2068) + QStringLiteral("d") + QChar(0x2069),
                            QChar(0x2068) + QStringLiteral("e") + QChar(0x2069)}));
    // The second menu action is the hidden tag e.
    bar->overflowMenu()->actions().at(1)->trigger();
    EXPECT_EQ(selections, QList<FilterCategory> {FilterCategory::tag(QStringLiteral("e"))});
    // A selected hidden tag: no tag button looks selected, the "+2" that leads to it does, and
    // its menu item is checked.
    const auto overflowLit = [this] {
        const QImage picture = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor accent = Appearance(bar->palette()).accent();
        const QColor inside
            = WindowPixels::dominantColor(picture, bar->overflowButton()->geometry());
        return Appearance::contrastRatio(inside, accent) < 1.1;
    };
    for (const FilterButton *button : bar->tagButtons())
        EXPECT_FALSE(button->isStyledSelected());
    EXPECT_TRUE(bar->overflowButton()->isStyledSelected());
    EXPECT_TRUE(overflowLit());
    // Once reopened, the menu checks only the selected hidden tag.
    QTest::mouseClick(bar->overflowButton(), Qt::LeftButton);
    EXPECT_TRUE(bar->overflowMenu()->actions().at(1)->isChecked());
    EXPECT_FALSE(bar->overflowMenu()->actions().at(0)->isChecked());
    bar->overflowMenu()->close();

    // A shown tag lights its own button alone.
    QTest::mouseClick(bar->tagButtons().at(0), Qt::LeftButton);
    EXPECT_TRUE(bar->tagButtons().at(0)->isStyledSelected());
    EXPECT_FALSE(bar->overflowButton()->isStyledSelected());
    EXPECT_FALSE(overflowLit());
}

TEST_F(FilterBarTest, TagsFitTheWidthLeftWithTheOverflowButtonCounted)
{
    const QStringList five {"alpha", "beta", "gamma", "delta", "epsilon"};
    makeBar(five);
    // Widths are measured from where the tag row starts. 24 pixels stay free at the right edge, as
    // the last check here confirms.
    const int start = tagRowStart();

    // Exactly 44 pixels left: no tag control at all.
    bar->resize(start + 24 + 44, 32);
    EXPECT_TRUE(bar->tagButtons().isEmpty());
    EXPECT_EQ(bar->overflowButton(), nullptr);
    EXPECT_EQ(bar->hiddenTagNames(), five);

    // Room for two tags and "+3", not for three and "+2".
    const int two = widthFor("alpha") + widthFor("beta") + widthFor("+3") + 2 * 8;
    bar->resize(start + 24 + two, 32);
    EXPECT_EQ(tagTitles(), (QStringList {"alpha", "beta"}));
    ASSERT_NE(bar->overflowButton(), nullptr);
    EXPECT_EQ(bar->overflowButton()->title(), "+3");
    EXPECT_LE(bar->overflowButton()->geometry().right() + 1, bar->width() - 24);
}

TEST_F(FilterBarTest, LongNamesAreCappedAndEveryTitleIsPlainText)
{
    const QString longName = QStringLiteral("a very long tag name indeed");
    const QString markup = QStringLiteral("<b>R&D</b>");
    // Even at width 1000 only three tags are shown, so &y goes to the overflow menu.
    makeBar({longName, markup, QStringLiteral("x"), QStringLiteral("&y")}, 1000);
    ASSERT_EQ(bar->tagButtons().size(), 3);
    // The long name is cut to 110 pixels, while a short name keeps its natural width.
    EXPECT_EQ(bar->tagButtons().at(0)->width(), 110);
    // Markup is shown and stored exactly as typed, not rendered as rich text.
    EXPECT_EQ(bar->tagButtons().at(1)->title(), markup);
    EXPECT_EQ(bar->tagButtons().at(1)->tagName, markup);
    EXPECT_EQ(bar->tagButtons().at(2)->width(), widthFor("x"));
    QTest::mouseClick(bar->overflowButton(), Qt::LeftButton);
    // In the menu the & is doubled so that it is not read as a shortcut marker, while the action's
    // data keeps the raw name.
    EXPECT_EQ(bar->overflowMenu()->actions().at(0)->text(),
              QChar(0x2068) + QStringLiteral("&&y") + QChar(0x2069));
    EXPECT_EQ(bar->overflowMenu()->actions().at(0)->data().toString(), "&y");
    // An empty list of titles gives an empty list of widths.
    EXPECT_EQ(tagButtonWidths({}, 110, QFont()), QList<int> {});
}

TEST_F(FilterBarTest, OnlyANewSelectionIsReported)
{
    makeBar({"work"});
    // Clicking All while it is already selected reports nothing.
    QTest::mouseClick(bar->baseButtons().at(0), Qt::LeftButton);
    EXPECT_TRUE(selections.isEmpty());
    // The third fixed button selects images. A tag click then moves the selection to the tag and
    // unlights the image button.
    QTest::mouseClick(bar->baseButtons().at(2), Qt::LeftButton);
    QTest::mouseClick(bar->tagButtons().at(0), Qt::LeftButton);
    EXPECT_EQ(selections,
              (QList<FilterCategory> {FilterCategory::content(ClipboardContentType::image),
                                      FilterCategory::tag(QStringLiteral("work"))}));
    EXPECT_TRUE(bar->tagButtons().at(0)->isStyledSelected());
    EXPECT_FALSE(bar->baseButtons().at(2)->isStyledSelected());

    // A press that leaves the button before the release selects nothing.
    QTest::mousePress(bar->baseButtons().at(1), Qt::LeftButton);
    EXPECT_TRUE(bar->baseButtons().at(1)->isPressed());
    // The release comes 20 pixels up and to the left of the button, outside it. The press ends,
    // and the count of selections stays at 2.
    QTest::mouseRelease(bar->baseButtons().at(1), Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_FALSE(bar->baseButtons().at(1)->isPressed());
    EXPECT_EQ(selections.size(), 2);
}

TEST_F(FilterBarTest, TheSelectionReturnsToAllWhenItsTagGoes)
{
    makeBar({"work", "home"});
    QTest::mouseClick(bar->tagButtons().at(0), Qt::LeftButton);
    selections.clear();

    // Deleting a tag that is not selected leaves the selection alone and reports nothing.
    // processEvents lets the bar handle the change before the checks run.
    tags.deleteTag(QStringLiteral("home"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(selections.isEmpty());
    EXPECT_EQ(tagTitles(), QStringList {"work"});

    // Renaming the selected tag ends that selection. The bar falls back to All, reports it once
    // and lights the All button.
    tags.renameTag(QStringLiteral("work"), QStringLiteral("job"));
    QCoreApplication::processEvents();
    EXPECT_EQ(selections, QList<FilterCategory> {FilterCategory::all()});
    EXPECT_EQ(bar->selectedCategory(), FilterCategory::all());
    EXPECT_EQ(tagTitles(), QStringList {"job"});
    EXPECT_TRUE(bar->baseButtons().at(0)->isStyledSelected());
}

TEST_F(FilterBarTest, LanguageAndAppearanceRestyleTheButtons)
{
    makeBar({"work"});
    const int tagX = bar->tagButtons().at(0)->x();
    // Once the titles change language, the tag button sits somewhere else, so the row is laid out
    // again.
    LanguageManager::shared().setLanguage(AppLanguage::chinese);
    bar->updateLocalizedTitles();
    EXPECT_EQ(bar->baseButtons().at(0)->title(), "全部");
    EXPECT_NE(bar->tagButtons().at(0)->x(), tagX);
    LanguageManager::shared().setLanguage(AppLanguage::english);
    bar->updateLocalizedTitles();
    EXPECT_EQ(bar->baseButtons().at(0)->title(), "All");

    // The unselected border is lighter than a dark background and darker than a light one.
    const auto borderOn = [this](QColor window, QColor text) {
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::WindowText, text);
        bar->setPalette(palette);
        const QImage image = bar->tagButtons().at(0)->grab().toImage();
        return image.pixelColor(image.width() / 2, 0).lightness() - window.lightness();
    };
    EXPECT_GT(borderOn(QColor(30, 30, 30), QColor(230, 230, 230)), 0);
    EXPECT_LT(borderOn(QColor(236, 236, 236), QColor(20, 20, 20)), 0);
}
