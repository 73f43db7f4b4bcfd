/*
 * Builds the About pane: a header with the application's icon, name, version, an update-check
 * button, a busy bar and a status line, then a links section and a support section of link rows,
 * then a centred credit line. Each link row pairs a title label with a link button. A click opens
 * the row's address through the view model's openLink, and the button's context menu copies a
 * value. The button's text comes from a refresher kept in m_linkRefreshers. retranslate sets every
 * text in the current language, runs those refreshers and ends with refreshUpdateCheck, which the
 * model's updateCheckChanged signal also calls. Addresses are read from the model's maker links
 * each time they are needed, never kept.
 */
#include "AboutPane.h"

#include "app/AppIcon.h"
#include "l10n/LanguageManager.h"
#include "settings/SettingsViewModel.h"
#include "settings/update/AppVersion.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Success has a fixed green and error has the panes' shared warning colour. Neutral, and any value
// outside the enum, falls through to the palette's placeholder-text colour, so the neutral line
// looks like secondary text.
QColor statusColor(SettingsViewModel::UpdateCheckStatusLevel level, const QPalette &palette)
{
    switch (level) {
    case SettingsViewModel::UpdateCheckStatusLevel::success:
        return QColor(0x2e, 0x9d, 0x4a);
    case SettingsViewModel::UpdateCheckStatusLevel::error:
        return SettingsPaneWidget::warningColor();
    case SettingsViewModel::UpdateCheckStatusLevel::neutral:
        break;
    }
    return palette.color(QPalette::PlaceholderText);
}

// Theme icon names chosen the same way as statusColor: neutral and any unlisted level get the
// information icon.
QString statusIconName(SettingsViewModel::UpdateCheckStatusLevel level)
{
    switch (level) {
    case SettingsViewModel::UpdateCheckStatusLevel::success:
        return QStringLiteral("emblem-ok-symbolic");
    case SettingsViewModel::UpdateCheckStatusLevel::error:
        return QStringLiteral("dialog-warning");
    case SettingsViewModel::UpdateCheckStatusLevel::neutral:
        break;
    }
    return QStringLiteral("dialog-information");
}
} // namespace

// Texts are not set while the widgets are built; the retranslate call at the end fills every label
// and the update-check state before the pane is first shown.
AboutPane::AboutPane(SettingsViewModel &model, QWidget *parent)
    : SettingsPaneWidget(parent)
    , m_model(model)
{
    QFormLayout *about = addSection(m_aboutSection);
    auto *header = new QHBoxLayout;
    header->setSpacing(14);
    m_icon = new QLabel(m_aboutSection);
    m_icon->setPixmap(AppIcon::icon().pixmap(56, 56));
    header->addWidget(m_icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_name = plainLabel(m_aboutSection);
    QFont nameFont = m_name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.3);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    texts->addWidget(m_name);
    auto *versionRow = new QHBoxLayout;
    versionRow->setSpacing(8);
    m_version = plainLabel(m_aboutSection);
    setSecondaryStyle(m_version);
    m_checkButton = linkButton(m_aboutSection);
    m_progress = new QProgressBar(m_aboutSection);
    // A range of 0 to 0 makes the bar a busy indicator with no progress value; refreshUpdateCheck
    // shows it only while a check runs.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(48, 8);
    versionRow->addWidget(m_version);
    versionRow->addWidget(m_checkButton);
    versionRow->addWidget(m_progress);
    versionRow->addStretch();
    texts->addLayout(versionRow);
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    m_statusIcon = new QLabel(m_aboutSection);
    m_statusMessage = plainLabel(m_aboutSection);
    // A failure or version message can be longer than the row, so it wraps instead of widening the
    // window.
    m_statusMessage->setWordWrap(true);
    statusRow->addWidget(m_statusIcon, 0, Qt::AlignTop);
    statusRow->addWidget(m_statusMessage, 1);
    texts->addLayout(statusRow);
    header->addLayout(texts, 1);
    about->addRow(header);

    QFormLayout *linksForm = addSection(m_linksSection);
    // Each call builds fresh MakerLinks from the user defaults, so clicks, copies and refreshes
    // use the addresses as they are at that moment.
    const auto links = [this] { return m_model.makerLinks(); };
    m_website = addLinkRow(
        m_linksSection, [links] { return links().websiteURL(); },
        [links] { return MakerLinks::withoutScheme(links().websiteURL()); },
        [links] { return links().websiteURL(); });
    m_docs = addLinkRow(
        m_linksSection, [links] { return links().documentationURL(); },
        [links] { return links().documentationDisplayText(); },
        [links] { return links().documentationURL(); });
    linksForm->addRow(m_website.title, m_website.link);
    linksForm->addRow(m_docs.title, m_docs.link);

    QFormLayout *support = addSection(m_supportSection);
    // The click opens a mailto: address, while the button shows, and the menu copies, only the
    // bare support address.
    m_feedback = addLinkRow(
        m_supportSection,
        [links] { return QStringLiteral("mailto:") + links().supportEmailAddress(); },
        [links] { return links().supportEmailAddress(); },
        [links] { return links().supportEmailAddress(); });
    m_community = addLinkRow(
        m_supportSection, [links] { return links().feedbackPageURL(); },
        [links] { return MakerLinks::withoutScheme(links().feedbackPageURL()); },
        [links] { return links().feedbackPageURL(); });
    support->addRow(m_feedback.title, m_feedback.link);
    support->addRow(m_community.title, m_community.link);

    m_credit = addFootnote();
    m_credit->setAlignment(Qt::AlignHCenter);
    QFont creditFont = m_credit->font();
    creditFont.setPointSizeF(creditFont.pointSizeF() * 0.8);
    creditFont.setWeight(QFont::Light);
    m_credit->setFont(creditFont);

    // While a check runs the button is disabled, and the model also starts no second check.
    connect(m_checkButton, &QPushButton::clicked, &m_model, &SettingsViewModel::checkForUpdates);
    connect(&m_model, &SettingsViewModel::updateCheckChanged, this, &AboutPane::refreshUpdateCheck);

    retranslate();
}

// The three callbacks run late: destination on each click, displayText on each retranslate,
// copyText when Copy is chosen.
AboutPane::LinkRow AboutPane::addLinkRow(QWidget *section,
                                         const std::function<QString()> &destination,
                                         const std::function<QString()> &displayText,
                                         const std::function<QString()> &copyText)
{
    LinkRow row {new QLabel(section), linkButton(section)};
    row.link->setIcon(QIcon::fromTheme(QStringLiteral("external-link")));
    // Right-to-left order puts the external-link icon after the text instead of before it.
    row.link->setLayoutDirection(Qt::RightToLeft);
    row.link->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(row.link, &QPushButton::clicked, this,
            [this, destination] { m_model.openLink(QUrl(destination())); });
    connect(row.link, &QWidget::customContextMenuRequested, row.link,
            [link = row.link, copyText](const QPoint &position) {
                // The menu lives on the stack: exec blocks until it closes, so nothing is left
                // over.
                QMenu menu;
                menu.addAction(
                    localized(QStringLiteral("settings.about.copy_value"), QStringLiteral("Copy")),
                    [copyText] { QApplication::clipboard()->setText(copyText()); });
                menu.exec(link->mapToGlobal(position));
            });
    // The text is not set here; it is first set when retranslate runs these refreshers.
    m_linkRefreshers.append([link = row.link, displayText] {
        // A button title reads "&" as a mnemonic marker.
        link->setText(displayText().replace(u'&', QStringLiteral("&&")));
    });
    return row;
}

// The four link buttons in the order of their rows: website, documentation, feedback, community.
QList<QPushButton *> AboutPane::linkButtons() const
{
    return {m_website.link, m_docs.link, m_feedback.link, m_community.link};
}

void AboutPane::refreshUpdateCheck()
{
    const bool checking = m_model.isCheckingForUpdates();
    m_checkButton->setEnabled(!checking);
    m_progress->setVisible(checking);
    // No message (before any check) becomes an empty string, which hides both the icon and the
    // text.
    const QString message = m_model.updateCheckMessage().value_or(QString());
    m_statusIcon->setVisible(!message.isEmpty());
    m_statusMessage->setVisible(!message.isEmpty());
    const auto level = m_model.updateCheckStatusLevel();
    // Only the message label's text colour changes. The neutral colour is read from the pane's own
    // palette, so the label's earlier tint never carries over.
    QPalette palette = m_statusMessage->palette();
    palette.setColor(QPalette::WindowText, statusColor(level, this->palette()));
    m_statusMessage->setPalette(palette);
    m_statusMessage->setText(message);
    // The icon is rebuilt on each refresh at the style's small-icon size, because the level may
    // have changed.
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    m_statusIcon->setPixmap(QIcon::fromTheme(statusIconName(level)).pixmap(iconSize, iconSize));
}

// The section titles and labels are set before the link refreshers run. The update-check line is
// refreshed last, because the model gives its message in the language of the moment it is read.
void AboutPane::retranslate()
{
    m_aboutSection->setTitle(
        localized(QStringLiteral("settings.about.title"), QStringLiteral("About")));
    m_name->setText(
        localized(QStringLiteral("settings.about.app_name"), QStringLiteral("Larkspool")));
    m_version->setText(
        localized(QStringLiteral("settings.about.version"), QStringLiteral("Version")) + u' '
        + currentAppVersion());
    m_checkButton->setText(
        localized(QStringLiteral("settings.about.check_updates"), QStringLiteral(u"检查更新")));
    m_linksSection->setTitle(
        localized(QStringLiteral("settings.about.links"), QStringLiteral("Links")));
    m_supportSection->setTitle(
        localized(QStringLiteral("settings.about.support"), QStringLiteral("Support")));
    m_website.title->setText(
        localized(QStringLiteral("settings.about.website"), QStringLiteral(u"官方网站")));
    m_docs.title->setText(
        localized(QStringLiteral("settings.about.docs"), QStringLiteral(u"用户手册")));
    m_feedback.title->setText(
        localized(QStringLiteral("settings.about.feedback"), QStringLiteral(u"发送反馈")));
    m_community.title->setText(
        localized(QStringLiteral("settings.about.community"), QStringLiteral(u"GitHub 社区")));
    for (const auto &refreshLink : std::as_const(m_linkRefreshers))
        refreshLink();
    // The credit names the website without its scheme, read from the maker links on each
    // retranslate.
    m_credit->setText(QStringLiteral("Larkspool by ")
                      + MakerLinks::withoutScheme(m_model.makerLinks().websiteURL()));
    refreshUpdateCheck();
}
