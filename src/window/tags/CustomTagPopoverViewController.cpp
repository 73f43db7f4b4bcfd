/*
 * A popup listing the custom tags, with a count header, a scroll area of tag rows and a create row
 * at the bottom. reloadRows rebuilds every row from the data provider after any tag change that
 * succeeds. It then recomputes the count, the create row's visibility and the popup's fixed size.
 * install connects each row's callbacks so that at most one row is renaming, tracked in
 * m_editingRow. It also keeps at most one row primed for deletion, and forwards the actual tag
 * changes to Callbacks. Tag changes that succeed trigger a reload, which replaces the row that
 * asked for them.
 */
#include "CustomTagPopoverViewController.h"

#include "CustomTagPopoverCreateRowView.h"
#include "l10n/LanguageManager.h"
#include "window/Appearance.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int margin = 12;

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}
} // namespace

CustomTagPopoverViewController::CustomTagPopoverViewController(int maxTagCount, int maxTagLength,
                                                               Callbacks callbacks,
                                                               Scheduler &scheduler,
                                                               std::function<void()> beep,
                                                               QWidget *parent)
    : QFrame(parent, Qt::Popup)
    , m_maxTagCount(maxTagCount)
    , m_maxTagLength(maxTagLength)
    , m_callbacks(std::move(callbacks))
    , m_scheduler(scheduler)
    , m_beep(std::move(beep))
    , m_countLabel(plainLabel(QString(), this))
    , m_scrollArea(new QScrollArea(this))
    , m_rowsView(new QWidget)
    , m_rowsLayout(new QVBoxLayout(m_rowsView))
    , m_createRow(new CustomTagPopoverCreateRowView(maxTagLength, m_beep, this))
{
    // A Qt::Popup closes on an outside click, and with this flag closing also deletes the popover.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    QLabel *title = plainLabel(
        localized(QStringLiteral("tag.popover.title"), QStringLiteral("Custom Tags")), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(13);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    QPalette countPalette = m_countLabel->palette();
    countPalette.setColor(QPalette::WindowText, Appearance(palette()).secondaryLabel());
    m_countLabel->setPalette(countPalette);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_countLabel);
    outer->addLayout(header);

    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(6);
    m_rowsLayout->setAlignment(Qt::AlignTop);
    // setWidget hands m_rowsView to the scroll area, which takes ownership of it.
    m_scrollArea->setWidget(m_rowsView);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scrollArea);

    m_createRow->onCreate = [this](const QString &name) {
        // The tag counts as created only when onCreate exists and returns true. The reload then
        // shows the new row and the updated count before the create row hides its field.
        const bool created = m_callbacks.onCreate && m_callbacks.onCreate(name);
        if (created)
            reloadRows();
        return created;
    };
    outer->addWidget(m_createRow);
    reloadRows();
}

int CustomTagPopoverViewController::rowsAreaHeight() const
{
    return m_scrollArea->height();
}

void CustomTagPopoverViewController::reloadRows()
{
    // The row being renamed is about to be replaced, so the pointer is dropped first.
    m_editingRow.clear();
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once so the old rows disappear now, although they are only deleted later.
            widget->hide();
            // A row may be in the middle of its own handler.
            widget->deleteLater();
        }
        delete item;
    }
    m_rows.clear();

    const QList<CustomTagPopoverTagModel> models
        = m_callbacks.dataProvider ? m_callbacks.dataProvider() : QList<CustomTagPopoverTagModel>();
    m_countLabel->setText(QString::number(models.size()) + QLatin1Char('/')
                          + QString::number(m_maxTagCount));
    // The create row is hidden once the limit is reached, for example at 10/10.
    m_createRow->setVisible(models.size() < m_maxTagCount);

    int contentHeight = 0;
    if (models.isEmpty()) {
        auto *empty = new QWidget(m_rowsView);
        empty->setFixedHeight(56);
        auto *layout = new QVBoxLayout(empty);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(3);
        layout->addWidget(plainLabel(
            localized(QStringLiteral("tag.popover.empty.title"), QStringLiteral("No tags yet")),
            empty));
        layout->addWidget(plainLabel(localized(QStringLiteral("tag.popover.empty.hint"),
                                               QStringLiteral("Create one with + New Tag below")),
                                     empty));
        m_rowsLayout->addWidget(empty);
        contentHeight = 56;
    }
    for (const CustomTagPopoverTagModel &model : models) {
        auto *row = new CustomTagPopoverTagRowView(model, m_maxTagLength, m_scheduler, m_beep,
                                                   m_rowsView);
        install(*row);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
    }
    if (!models.isEmpty())
        contentHeight = int(models.size()) * CustomTagPopoverTagRowView::rowHeight
            + int(models.size() - 1) * m_rowsLayout->spacing();

    const int h = contentHeight + 2;
    // The content height plus 2 is clamped between minRowsHeight and maxRowsHeight.
    const int s = std::min(std::max(h, minRowsHeight), maxRowsHeight);
    m_scrollArea->setFixedHeight(s);
    // The scroll bar is offered only when the content is taller than the clamped area.
    m_scrollArea->setVerticalScrollBarPolicy(s + 0.5 < h ? Qt::ScrollBarAsNeeded
                                                         : Qt::ScrollBarAlwaysOff);
    // A reload closes any open create field and clears its hint.
    m_createRow->hideInputField();
    m_createRow->statusHintLabel()->clear();
    // As high as the rows area and its fixed parts need, and never so low that the desktop's
    // font squeezes the parts together.
    layout()->activate();
    setFixedSize(
        popoverWidth,
        std::max(s + 52 + (m_createRow->isHidden() ? 0 : 24), layout()->minimumSize().height()));
}

void CustomTagPopoverViewController::install(CustomTagPopoverTagRowView &row)
{
    CustomTagPopoverTagRowView *r = &row;
    row.onBeginEditing = [this, r] {
        // Beginning a rename commits another row's open rename and cancels every other row's
        // pending delete.
        if (m_editingRow && m_editingRow != r)
            m_editingRow->endEditing(true);
        for (const auto &other : std::as_const(m_rows)) {
            if (other && other != r)
                other->cancelDeleteConfirmation();
        }
        m_editingRow = r;
    };
    row.onEndEditing = [this, r] {
        if (m_editingRow == r)
            m_editingRow.clear();
    };
    row.onToggleRequested = [this](const QString &name) {
        // Open renames are committed and pending deletes cancelled first. There is no reload here,
        // because the row already flipped its own state.
        endEditingAndConfirmations();
        if (m_callbacks.onToggle)
            m_callbacks.onToggle(name);
    };
    row.onRenameRequested = [this](const QString &from, const QString &to) {
        // No reload follows a rename: the row keeps the accepted name in its own model.
        return m_callbacks.onRename && m_callbacks.onRename(from, to);
    };
    row.onDeletePrimed = [this, r] {
        // Priming one row cancels every other row's pending delete, so at most one is pending.
        for (const auto &other : std::as_const(m_rows)) {
            if (other && other != r)
                other->cancelDeleteConfirmation();
        }
    };
    row.onDeleteConfirmStateChanged = [this](bool) {
        // Any change in a pending delete clears and hides the create row's status hint.
        m_createRow->statusHintLabel()->clear();
        m_createRow->statusHintLabel()->hide();
    };
    row.onDeleteRequested
        = [this](const QString &name) { return runTagAction(m_callbacks.onDelete, name); };
    row.onMoveToFrontRequested
        = [this](const QString &name) { return runTagAction(m_callbacks.onMoveToFront, name); };
    row.onMoveUpRequested
        = [this](const QString &name) { return runTagAction(m_callbacks.onMoveUp, name); };
    row.onMoveDownRequested
        = [this](const QString &name) { return runTagAction(m_callbacks.onMoveDown, name); };
}

void CustomTagPopoverViewController::endEditingAndConfirmations(CustomTagPopoverTagRowView *except)
{
    // Commits the open rename rather than discarding it.
    if (m_editingRow)
        m_editingRow->endEditing(true);
    m_editingRow.clear();
    for (const auto &row : std::as_const(m_rows)) {
        if (row && row != except)
            row->cancelDeleteConfirmation();
    }
}

bool CustomTagPopoverViewController::runTagAction(
    const std::function<bool(const QString &)> &action, const QString &name)
{
    endEditingAndConfirmations();
    // Rows are reloaded only when the action reports success. That reload deletes the row whose
    // callback is still running, which is why reloadRows uses deleteLater.
    const bool done = action && action(name);
    if (done)
        reloadRows();
    return done;
}

void CustomTagPopoverViewController::mousePressEvent(QMouseEvent *event)
{
    // A click on the popover's empty part commits a rename and cancels a pending deletion.
    if (rect().contains(event->position().toPoint()))
        endEditingAndConfirmations();
    QFrame::mousePressEvent(event);
}
