#pragma once

#include "FilterCategory.h"
#include "platform/core/NotificationCenter.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class FilterButton;
class QMenu;
class TagManager;

// The row of filter buttons above the history list: six fixed categories (All, Text, Image,
// File, Link, Favorite), then up to three of the user's tags and, when more tags exist than fit,
// a "+n" button with a menu of the rest, lit while a tag from that menu is selected. Exactly one
// category is selected; choosing another one is reported through onFilterSelected. The tag buttons
// are rebuilt when the tag list changes
// ("tagsDidChange"), when the language changes and when the bar's width changes.
class FilterBarView : public QWidget
{
    Q_OBJECT

public:
    struct CategoryItem
    {
        QString key;
        QString fallback;
        FilterCategory type;
    };

    static constexpr int leadingPadding = 24;
    static constexpr int trailingPadding = 24;
    static constexpr int buttonHeight = 26;
    static constexpr int buttonSpacing = 8;
    static constexpr int maxVisibleTags = 3;
    static constexpr int maxTagButtonWidth = 110;
    // At or below this width left for tags, no tag control is shown.
    static constexpr int minTagRowWidth = 44;

    explicit FilterBarView(TagManager &tagManager, QWidget *parent = nullptr);
    // Over the shared tag list.
    explicit FilterBarView(QWidget *parent = nullptr);
    ~FilterBarView() override;

    std::function<void(const FilterCategory &)> onFilterSelected;

    const FilterCategory &selectedCategory() const { return m_selectedCategory; }
    void selectCategory(const FilterCategory &category);
    // Re-titles the fixed buttons in the current interface language and lays out again.
    void updateLocalizedTitles();

    static const QList<CategoryItem> &baseCategories();
    const QList<FilterButton *> &baseButtons() const { return m_baseButtons; }
    const QList<FilterButton *> &tagButtons() const { return m_tagButtons; }
    const QStringList &hiddenTagNames() const { return m_hiddenTagNames; }
    FilterButton *overflowButton() const { return m_overflowButton; }
    // The menu of hidden tags while it is open.
    QMenu *overflowMenu() const { return m_overflowMenu.get(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupView();
    void buildBaseButtons();
    FilterButton *makeFilterButton(const QString &title);
    bool isDarkAppearance() const;
    void clearTagButtons();
    void relayoutButtons(bool force);
    void layoutTagButtons(int startX);
    int requiredTagRowWidth(int visibleCount, const QStringList &tagNames, const QFont &font) const;
    void refreshButtonStyles();
    void showOverflowMenu(FilterButton *sender);
    void handleTagsChanged();

    TagManager &m_tagManager;
    FilterCategory m_selectedCategory = FilterCategory::all();
    QList<FilterButton *> m_baseButtons;
    QList<FilterButton *> m_tagButtons;
    QStringList m_hiddenTagNames;
    FilterButton *m_overflowButton = nullptr;
    int m_lastLayoutWidth = 0;
    std::unique_ptr<QMenu> m_overflowMenu;
    ScopedObserver m_tagsObserver;
};

// One width per tag name, in order: its width in the font rounded up plus 24, at most
// maxTagButtonWidth.
QList<int> tagButtonWidths(const QStringList &tagNames, int maxTagButtonWidth, const QFont &font);
