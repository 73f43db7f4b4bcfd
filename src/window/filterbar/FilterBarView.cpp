/*
 * Lays out a row of filter buttons. The fixed category buttons are built once and placed left to
 * right. Tag buttons, plus an optional "+n" overflow button, are rebuilt after them from the tag
 * manager's names. Every click funnels into selectCategory, which stores the selection, restyles
 * all buttons and reports only a real change. A scoped observer on the tag-change notification
 * drives handleTagsChanged, which falls back to All when the selected tag no longer exists.
 */
#include "FilterBarView.h"

#include "FilterButton.h"
#include "l10n/LanguageManager.h"
#include "model/tags/TagManager.h"
#include "window/Appearance.h"
#include "window/ShownText.h"

#include <QEvent>
#include <QMenu>

#include <cmath>

// Each width is the name's advance rounded up plus 24, the same as twice FilterButton's
// horizontalPadding, then capped. With the cap of 110, a 50.3-pixel name gives 75 and a 200-pixel
// name gives 110.
QList<int> tagButtonWidths(const QStringList &tagNames, int maxTagButtonWidth, const QFont &font)
{
    const QFontMetricsF metrics(font);
    QList<int> widths;
    widths.reserve(tagNames.size());
    for (const QString &name : tagNames)
        widths.append(
            std::min(maxTagButtonWidth, int(std::ceil(metrics.horizontalAdvance(name))) + 24));
    return widths;
}

const QList<FilterBarView::CategoryItem> &FilterBarView::baseCategories()
{
    // Built once on first call. The order here is the order of the fixed buttons, and
    // updateLocalizedTitles pairs button i with entry i by that order.
    static const QList<CategoryItem> categories {
        {QStringLiteral("filter.all"), QStringLiteral("All"), FilterCategory::all()},
        {QStringLiteral("filter.text"), QStringLiteral("Text"),
         FilterCategory::content(ClipboardContentType::text)},
        {QStringLiteral("filter.image"), QStringLiteral("Image"),
         FilterCategory::content(ClipboardContentType::image)},
        {QStringLiteral("filter.file"), QStringLiteral("File"),
         FilterCategory::content(ClipboardContentType::file)},
        {QStringLiteral("filter.link"), QStringLiteral("Link"),
         FilterCategory::content(ClipboardContentType::url)},
        {QStringLiteral("filter.favorite"), QStringLiteral("Favorite"),
         FilterCategory::favorites()},
    };
    return categories;
}

FilterBarView::FilterBarView(TagManager &tagManager, QWidget *parent)
    : QWidget(parent)
    , m_tagManager(tagManager)
{
    setupView();
}

FilterBarView::FilterBarView(QWidget *parent)
    : FilterBarView(TagManager::shared(), parent)
{ }

FilterBarView::~FilterBarView() = default;

void FilterBarView::setupView()
{
    buildBaseButtons();
    m_tagsObserver = ScopedObserver(TagManager::tagsDidChangeNotification,
                                    [this](const Notification &) { handleTagsChanged(); });
    // m_lastLayoutWidth starts at 0, so a bar that is still 0 wide gets no tag row here. Its tags
    // appear on the first resize that changes the width.
    relayoutButtons(false);
    refreshButtonStyles();
}

FilterButton *FilterBarView::makeFilterButton(const QString &title)
{
    auto *button = new FilterButton(title, this);
    // Every button starts at its title's own width. Tag buttons are then given their capped width
    // by setGeometry in layoutTagButtons.
    button->resize(button->fittingWidth(), buttonHeight);
    button->show();
    return button;
}

void FilterBarView::buildBaseButtons()
{
    // The list is emptied before the old buttons are deleted, so the member never holds deleted
    // pointers.
    qDeleteAll(std::exchange(m_baseButtons, {}));
    for (const CategoryItem &item : baseCategories()) {
        FilterButton *button = makeFilterButton(localized(item.key, item.fallback));
        button->filterCategory = item.type;
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            if (button->filterCategory)
                selectCategory(*button->filterCategory);
        });
        m_baseButtons.append(button);
    }
}

bool FilterBarView::isDarkAppearance() const
{
    return Appearance(palette()).isDark();
}

void FilterBarView::clearTagButtons()
{
    qDeleteAll(std::exchange(m_tagButtons, {}));
    // The overflow button belongs to the tag row and goes with it. It stays null until a layout
    // finds hidden tags that still leave room for it.
    delete std::exchange(m_overflowButton, nullptr);
}

void FilterBarView::relayoutButtons(bool force)
{
    // Records this layout's width. The tag row, which deletes and recreates every tag button, is
    // rebuilt only when forced or when the width differs from the last layout's.
    const int previous = std::exchange(m_lastLayoutWidth, width());
    int x = leadingPadding;
    // Buttons are centred vertically: a 40-pixel bar with 26-pixel buttons gives y = 7.
    const int y = (height() - buttonHeight) / 2;
    for (FilterButton *button : std::as_const(m_baseButtons)) {
        const QRect wanted(x, y, button->fittingWidth(), buttonHeight);
        // Only a changed geometry is set, so repeated layouts send no needless move or resize
        // events to the fixed buttons.
        if (button->geometry() != wanted)
            button->setGeometry(wanted);
        x += wanted.width() + buttonSpacing;
    }
    // x now lies one spacing past the last fixed button, which is where the tags begin.
    if (force || previous != width())
        layoutTagButtons(x);
}

int FilterBarView::requiredTagRowWidth(int visibleCount, const QStringList &tagNames,
                                       const QFont &font) const
{
    // Adds the widths of the first visibleCount tags, a "+n" button when any tag is left out, and
    // one spacing between each pair. For example, tags of 60 and 80 with one hidden give 60 + 80 +
    // width("+1") + 2 × 8.
    QList<int> widths = tagButtonWidths(tagNames.mid(0, visibleCount), maxTagButtonWidth, font);
    if (visibleCount < tagNames.size()) {
        const QString overflow = QStringLiteral("+%1").arg(tagNames.size() - visibleCount);
        widths.append(int(std::ceil(QFontMetricsF(font).horizontalAdvance(overflow))) + 24);
    }
    // Zero only when no button would be shown at all, that is when the tag list is empty.
    if (widths.isEmpty())
        return 0;
    int total = 0;
    for (const int width : std::as_const(widths))
        total += width;
    return total + buttonSpacing * int(widths.size() - 1);
}

void FilterBarView::layoutTagButtons(int startX)
{
    clearTagButtons();
    const QStringList names = m_tagManager.tagNames();
    m_hiddenTagNames.clear();
    if (names.isEmpty())
        return;
    // Example: a 600-pixel bar whose fixed buttons end at x 420 leaves 600 − 420 − 24 = 156 pixels
    // for tags.
    const int available = width() - startX - trailingPadding;
    // At 44 pixels or less, every name counts as hidden, yet this path returns before any overflow
    // button is made.
    if (available <= minTagRowWidth) {
        m_hiddenTagNames = names;
        return;
    }
    const QFont font = FilterButton::titleFont(this->font());
    int visible = std::min<int>(int(names.size()), maxVisibleTags);
    // Starts from at most three tags and drops one at a time until the row fits. visible = 0 still
    // needs room for a lone "+n" button; −1 means even that does not fit.
    while (visible >= 0 && requiredTagRowWidth(visible, names, font) > available)
        --visible;
    if (visible < 0) {
        m_hiddenTagNames = names;
        return;
    }
    // The hidden names are those past the shown ones, in the tag manager's order.
    m_hiddenTagNames = names.mid(visible);

    const int y = (height() - buttonHeight) / 2;
    // Uses the same widths that requiredTagRowWidth measured, so the buttons land exactly where
    // the fit was computed.
    const QList<int> widths = tagButtonWidths(names.mid(0, visible), maxTagButtonWidth, font);
    int x = startX;
    for (int i = 0; i < visible; ++i) {
        FilterButton *button = makeFilterButton(names.at(i));
        button->tagName = names.at(i);
        // Escaped so the tooltip shows the tag name as text rather than as rich-text markup.
        button->setToolTip(names.at(i).toHtmlEscaped());
        button->setGeometry(x, y, widths.at(i), buttonHeight);
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            if (button->tagName)
                selectCategory(FilterCategory::tag(*button->tagName));
        });
        m_tagButtons.append(button);
        x += widths.at(i) + buttonSpacing;
    }
    if (!m_hiddenTagNames.isEmpty()) {
        m_overflowButton = makeFilterButton(QStringLiteral("+%1").arg(m_hiddenTagNames.size()));
        m_overflowButton->setGeometry(x, y, m_overflowButton->fittingWidth(), buttonHeight);
        connect(m_overflowButton, &QAbstractButton::clicked, this,
                [this] { showOverflowMenu(m_overflowButton); });
    }
}

void FilterBarView::refreshButtonStyles()
{
    const Appearance appearance(palette());
    for (FilterButton *button : std::as_const(m_baseButtons))
        button->applyStyle(button->filterCategory == m_selectedCategory, appearance);
    for (FilterButton *button : std::as_const(m_tagButtons))
        button->applyStyle(m_selectedCategory.kind() == FilterCategory::Kind::tag
                               && button->tagName == m_selectedCategory.tagName(),
                           appearance);
    // A tag picked from the overflow menu lights the button that leads to it: something on the
    // bar always shows which filter is on.
    if (m_overflowButton)
        m_overflowButton->applyStyle(m_selectedCategory.kind() == FilterCategory::Kind::tag
                                         && m_hiddenTagNames.contains(m_selectedCategory.tagName()),
                                     appearance);
}

void FilterBarView::selectCategory(const FilterCategory &category)
{
    // Styles are refreshed even when the same category is chosen again. Only a change reaches
    // onFilterSelected.
    const FilterCategory previous = std::exchange(m_selectedCategory, category);
    refreshButtonStyles();
    if (category == previous)
        return;
    if (onFilterSelected)
        onFilterSelected(category);
}

void FilterBarView::showOverflowMenu(FilterButton *sender)
{
    // Nothing to list when every tag is shown.
    if (m_hiddenTagNames.isEmpty())
        return;
    // Assigning a new menu destroys the previous one. The menu has no parent and lives until the
    // next open or until the bar is destroyed.
    m_overflowMenu = std::make_unique<QMenu>();
    QAction *checked = nullptr;
    for (const QString &name : std::as_const(m_hiddenTagNames)) {
        QAction *action
            = m_overflowMenu->addAction(ShownText::actionTitle(ShownText::isolated(name)));
        action->setData(name);
        // Only the selected tag's action is made checkable. It is passed to popup, so the menu
        // opens with that entry placed at the given point.
        if (m_selectedCategory.kind() == FilterCategory::Kind::tag
            && m_selectedCategory.tagName() == name) {
            action->setCheckable(true);
            action->setChecked(true);
            checked = action;
        }
        connect(action, &QAction::triggered, this, [this, action] {
            // The raw name is read back from the action's data, because the visible title has been
            // altered by ShownText.
            if (action->data().typeId() == QMetaType::QString)
                selectCategory(FilterCategory::tag(action->data().toString()));
        });
    }
    // The menu opens 4 pixels below the overflow button's bottom-left corner.
    m_overflowMenu->popup(sender->mapToGlobal(QPoint(0, sender->height() + 4)), checked);
}

void FilterBarView::handleTagsChanged()
{
    // When the selected tag no longer exists, the selection falls back to All and is reported
    // directly rather than through selectCategory.
    if (m_selectedCategory.kind() == FilterCategory::Kind::tag
        && !m_tagManager.tagNames().contains(m_selectedCategory.tagName())) {
        m_selectedCategory = FilterCategory::all();
        if (onFilterSelected)
            onFilterSelected(m_selectedCategory);
    }
    // Forced, because the tags changed while the width may not have.
    relayoutButtons(true);
    refreshButtonStyles();
}

void FilterBarView::updateLocalizedTitles()
{
    const QList<CategoryItem> &categories = baseCategories();
    // Pairs buttons with categories by index, bounded by both lists.
    for (int i = 0; i < m_baseButtons.size() && i < categories.size(); ++i)
        m_baseButtons.at(i)->setTitle(localized(categories.at(i).key, categories.at(i).fallback));
    // Forced: new titles change the fixed buttons' widths, and so where the tags start, while the
    // bar's width stays the same.
    relayoutButtons(true);
    refreshButtonStyles();
}

void FilterBarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Not forced: the tag row is rebuilt only when the width actually changed.
    relayoutButtons(false);
    refreshButtonStyles();
}

void FilterBarView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Palette and style changes re-derive every button's colours from the current palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshButtonStyles();
}
