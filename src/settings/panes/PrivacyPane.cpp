/*
 * Builds the privacy pane: a commitment section of fixed texts with a link to the privacy policy,
 * and an ignored-applications section whose list mirrors the model. The model holds both the
 * ignored applications and which of them are selected. Selecting rows sends their ids to the model
 * through selectionEdited. Each ignoredAppsChanged runs refresh, which rebuilds the rows only when
 * the apps differ from m_shownApps, then matches the selection with the list's signals blocked.
 * Add opens an ApplicationChooser whose accepted app goes to the model, and Remove asks the model
 * to drop the selected apps. retranslate resets every text, passes on to an open chooser and ends
 * with refresh.
 */
#include "PrivacyPane.h"

#include "l10n/LanguageManager.h"
#include "settings/SettingsViewModel.h"
#include "settings/panes/ApplicationChooser.h"
#include "settings/panes/ApplicationIcon.h"
#include "settings/panes/ListRowHeight.h"
#include "window/ShownText.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
// Pixels above and below each row's content, used both in the list's minimum height and in each
// row's height hint.
constexpr int rowPadding = 3;

QLabel *headline(QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A list that asks for no more height than its least: it takes what the pane has to spare, and
// the pane's own height counts its rows.
class IgnoredApplicationList : public QListWidget
{
public:
    using QListWidget::QListWidget;
    // With the minimum as its hint, the list asks for only three rows. Any further height comes
    // from spare room through its Expanding policy, so the window is never pushed to fit every
    // row.
    QSize sizeHint() const override { return {QListWidget::sizeHint().width(), minimumHeight()}; }
};
} // namespace

PrivacyPane::PrivacyPane(SettingsViewModel &model, DesktopEntryIndex &applications, QWidget *parent)
    : SettingsPaneWidget(parent)
    , m_model(model)
    , m_applications(applications)
{
    QFormLayout *commitment = addSection(m_commitmentSection);
    m_localTitle = headline(m_commitmentSection);
    m_localDetail = plainLabel(m_commitmentSection);
    m_trackingTitle = headline(m_commitmentSection);
    m_trackingDetail = plainLabel(m_commitmentSection);
    for (QLabel *detail : {m_localDetail, m_trackingDetail}) {
        detail->setWordWrap(true);
        setSecondaryStyle(detail);
    }
    auto *divider = new QFrame(m_commitmentSection);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    m_channelNote = plainLabel(m_commitmentSection);
    m_channelNote->setWordWrap(true);
    setSecondaryStyle(m_channelNote);
    m_policyLink = linkButton(m_commitmentSection);
    m_policyLink->setIcon(QIcon::fromTheme(QStringLiteral("external-link")));
    for (QWidget *row :
         std::initializer_list<QWidget *> {m_localTitle, m_localDetail, m_trackingTitle,
                                           m_trackingDetail, divider, m_channelNote})
        commitment->addRow(row);
    commitment->addRow(m_policyLink);

    QFormLayout *ignored = addSection(m_ignoredSection);
    m_emptyLabel = plainLabel(m_ignoredSection);
    setSecondaryStyle(m_emptyLabel);
    m_list = new IgnoredApplicationList(m_ignoredSection);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(20, 20));
    // Three rows at least; the list takes the height the window has to spare, so that the
    // pane fits the window at its default and smallest sizes.
    m_list->setMinimumHeight(
        3 * listRowHeight(m_list->font(), QStringLiteral("Ag\nAg"), 20, rowPadding)
        + 2 * m_list->frameWidth());
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *buttons = new QHBoxLayout;
    m_addButton = new QPushButton(QIcon::fromTheme(QStringLiteral("list-add")), QString(),
                                  m_ignoredSection);
    m_removeButton = new QPushButton(QIcon::fromTheme(QStringLiteral("list-remove")), QString(),
                                     m_ignoredSection);
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_removeButton);
    buttons->addStretch();
    setGrowingSection(m_ignoredSection);
    auto *rows = new QVBoxLayout;
    rows->addWidget(m_emptyLabel);
    // Stretch 1 gives the list, not the label or the buttons, the section's spare height.
    rows->addWidget(m_list, 1);
    rows->addLayout(buttons);
    ignored->addRow(rows);
    m_footer = addFootnote();

    connect(m_policyLink, &QPushButton::clicked, this,
            [this] { m_model.openLink(QUrl(m_model.makerLinks().privacyPolicyURL())); });
    connect(m_addButton, &QPushButton::clicked, this, &PrivacyPane::chooseIgnoredApp);
    connect(m_removeButton, &QPushButton::clicked, &m_model,
            &SettingsViewModel::removeSelectedIgnoredApps);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &PrivacyPane::selectionEdited);
    connect(&m_model, &SettingsViewModel::ignoredAppsChanged, this, &PrivacyPane::refresh);

    retranslate();
}

ApplicationChooser *PrivacyPane::chooseIgnoredApp()
{
    auto *chooser = new ApplicationChooser(m_applications, this);
    // The dialog is deleted once closed. open() returns at once, so the choice arrives through
    // accepted, not as a result here.
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    connect(chooser, &QDialog::accepted, this, [this, chooser] {
        // An accepted dialog with no row selected adds nothing.
        if (const auto app = chooser->selectedApplication())
            m_model.addIgnoredApp(*app);
    });
    chooser->open();
    // Kept so retranslate can retitle the chooser while it is open.
    m_chooser = chooser;
    return chooser;
}

void PrivacyPane::selectionEdited()
{
    QSet<QString> ids;
    for (const QListWidgetItem *item : m_list->selectedItems())
        ids.insert(item->data(Qt::UserRole).toString());
    m_model.setSelectedIgnoredAppIDs(ids);
}

void PrivacyPane::refresh()
{
    const QList<IgnoredApp> apps = m_model.ignoredApps();
    m_emptyLabel->setVisible(apps.isEmpty());
    m_list->setVisible(!apps.isEmpty());
    // Remove follows the model's selection, not the list's own.
    m_removeButton->setEnabled(!m_model.selectedIgnoredAppIDs().isEmpty());

    // Blocked so that clear, new rows and setSelected do not fire itemSelectionChanged. Otherwise
    // selectionEdited would send a half-built selection back to the model.
    const QSignalBlocker blocker(m_list);
    // The rows are made again only when the list changed, never for a change of selection made
    // in the list itself.
    if (apps != m_shownApps) {
        m_shownApps = apps;
        m_list->clear();
        for (const IgnoredApp &app : apps) {
            // List items are painted as plain text; the name and the identifier come from
            // outside, so each is set apart: neither can reorder the other.
            auto *item = new QListWidgetItem(
                ApplicationIcon::forApplication(m_applications, app.bundleIdentifier,
                                                app.path.value_or(QString())),
                ShownText::isolated(app.name) + u'\n' + ShownText::isolated(app.bundleIdentifier),
                m_list);
            item->setData(Qt::UserRole, app.bundleIdentifier);
            item->setSizeHint(
                QSize(0, listRowHeight(m_list->font(), item->text(), 20, rowPadding)));
        }
    }
    // This runs on every refresh, including when the rows were kept, so a selection changed in the
    // model reaches the list. setSelected is called only where the state differs.
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool selected
            = m_model.selectedIgnoredAppIDs().contains(item->data(Qt::UserRole).toString());
        if (item->isSelected() != selected)
            item->setSelected(selected);
    }
}

void PrivacyPane::retranslate()
{
    m_commitmentSection->setTitle(localized(QStringLiteral("settings.privacy.commitment.title"),
                                            QStringLiteral("Our Commitment")));
    m_localTitle->setText(localized(QStringLiteral("settings.privacy.commitment.local"),
                                    QStringLiteral("On-Device Processing")));
    m_localDetail->setText(localized(
        QStringLiteral("settings.privacy.commitment.local_desc"),
        QStringLiteral("Clipboard contents, images, and OCR are processed locally on your Mac and "
                       "never uploaded.")));
    m_trackingTitle->setText(localized(QStringLiteral("settings.privacy.commitment.no_tracking"),
                                       QStringLiteral("No Tracking")));
    m_trackingDetail->setText(
        localized(QStringLiteral("settings.privacy.commitment.no_tracking_desc"),
                  QStringLiteral("No analytics, SDKs, or third-party tracking are included.")));
    m_channelNote->setText(localized(
        QStringLiteral("settings.privacy.commitment.channel_note"),
        QStringLiteral(
            "The privacy policy explains channel-specific data handling and contact details.")));
    m_policyLink->setText(localized(QStringLiteral("settings.privacy.full_policy"),
                                    QStringLiteral("View Full Privacy Policy")));
    m_ignoredSection->setTitle(localized(QStringLiteral("settings.privacy.ignored_apps.title"),
                                         QStringLiteral("Ignored Applications")));
    m_footer->setText(localized(
        QStringLiteral("settings.privacy.ignored_apps.footer"),
        QStringLiteral("Clipboard captures are skipped while these apps are frontmost.")));
    m_emptyLabel->setText(localized(QStringLiteral("settings.privacy.empty"),
                                    QStringLiteral("No ignored applications yet.")));
    m_addButton->setText(
        localized(QStringLiteral("settings.privacy.button.add"), QStringLiteral(u"Add…")));
    m_removeButton->setText(
        localized(QStringLiteral("settings.privacy.button.remove"), QStringLiteral("Remove")));
    if (m_chooser)
        m_chooser->retranslate();
    // The constructor calls retranslate, so this refresh is also the list's first fill.
    refresh();
}
