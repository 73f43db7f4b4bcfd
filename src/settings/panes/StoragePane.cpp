/*
 * Builds the storage pane: an image format picker, a history limit picker with usage figures, and
 * a Clear History row backed by a confirmation dialog. The pickers send the chosen item's data
 * value to the SettingsViewModel, and the model's storageChanged signal redraws the figures
 * through refresh. Visible texts are written only in retranslate, which ends by calling refresh,
 * so picker items are created with empty text and filled later by position. An open confirmation
 * dialog is retranslated too, through a guarded pointer that becomes null once the dialog is gone.
 */
#include "StoragePane.h"

#include "l10n/LanguageManager.h"
#include "settings/SettingsViewModel.h"
#include "settings/panes/PickerComboBox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shared by the usage line and the limit items, so both show the same unit word.
QString unitWord()
{
    return localized(QStringLiteral("settings.storage.unit"), QStringLiteral("items"));
}

QString clearTitle()
{
    return localized(QStringLiteral("settings.clear_history.confirm"), QStringLiteral("Clear"));
}

QString cannotBeUndone()
{
    return localized(QStringLiteral("settings.clear_history.alert.message"),
                     QStringLiteral("This action cannot be undone."));
}
} // namespace

StoragePane::StoragePane(SettingsViewModel &model, QWidget *parent)
    : SettingsPaneWidget(parent)
    , m_model(model)
{
    QFormLayout *format = addSection(m_formatSection);
    m_formatLabel = new QLabel(m_formatSection);
    m_formatPicker = new PickerComboBox(m_formatSection);
    m_formatPicker->setMinimumContentsLength(20);
    // Empty text for now; the data is the format value the model stores, and retranslate fills the
    // texts by position, so this order has to match its formats array.
    for (const char *value : {"jpeg", "png", "tiff"})
        m_formatPicker->addItem(QString(), QString::fromLatin1(value));
    m_formatNote = plainLabel(m_formatSection);
    m_formatNote->setWordWrap(true);
    setSecondaryStyle(m_formatNote);
    format->addRow(m_formatLabel, m_formatPicker);
    format->addRow(m_formatNote);

    QFormLayout *capacity = addSection(m_capacitySection);
    m_keepHistoryLabel = new QLabel(m_capacitySection);
    m_limitPicker = new PickerComboBox(m_capacitySection);
    m_limitPicker->setMinimumContentsLength(20);
    // The data is the limit as an int; retranslate turns it into the item text, e.g. "1000 items".
    for (const int limit : {1000, 10000})
        m_limitPicker->addItem(QString(), limit);
    m_currentUsageLabel = new QLabel(m_capacitySection);
    m_currentUsage = plainLabel(m_capacitySection);
    m_diskUsageLabel = new QLabel(m_capacitySection);
    m_diskUsage = plainLabel(m_capacitySection);
    m_favoritesLabel = new QLabel(m_capacitySection);
    m_favoritesValue = plainLabel(m_capacitySection);
    // Fixed text rather than a setting, so it is dimmed.
    setSecondaryStyle(m_favoritesValue);
    capacity->addRow(m_keepHistoryLabel, m_limitPicker);
    capacity->addRow(m_currentUsageLabel, m_currentUsage);
    capacity->addRow(m_diskUsageLabel, m_diskUsage);
    capacity->addRow(m_favoritesLabel, m_favoritesValue);

    QFormLayout *clear = addSection(m_clearSection);
    auto *row = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_clearTitle = new QLabel(m_clearSection);
    m_clearCaption = plainLabel(m_clearSection);
    setSecondaryStyle(m_clearCaption);
    texts->addWidget(m_clearTitle);
    texts->addWidget(m_clearCaption);
    row->addLayout(texts);
    // The stretch pushes the Clear button to the right edge, with the title and caption on its
    // left.
    row->addStretch();
    m_clearButton = new QPushButton(m_clearSection);
    row->addWidget(m_clearButton);
    clear->addRow(row);

    // The row's data, not its translated text, goes to the model.
    connect(m_formatPicker, &PickerComboBox::committed, this, [this](int index) {
        m_model.setImageStorageFormat(m_formatPicker->itemData(index).toString());
    });
    connect(m_limitPicker, &PickerComboBox::committed, this, [this](int index) {
        m_model.setHistoryLimitSelection(m_limitPicker->itemData(index).toInt());
    });
    connect(m_clearButton, &QPushButton::clicked, this, &StoragePane::confirmClearHistory);
    connect(&m_model, &SettingsViewModel::storageChanged, this, &StoragePane::refresh);

    // retranslate fills every text and ends in refresh, so the pane shows the model's state from
    // the start.
    retranslate();
}

QMessageBox *StoragePane::confirmClearHistory()
{
    // Built with empty texts; retranslateClearAlert fills them, so they can change language while
    // the box is open.
    auto *alert
        = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::NoButton, this);
    // The box deletes itself once answered; m_clearAlert is a QPointer, so it becomes null then
    // and retranslateClearAlert skips it.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Plain text, so no text in the box is read as markup.
    alert->setTextFormat(Qt::PlainText);
    QPushButton *confirm = alert->addButton(QString(), QMessageBox::DestructiveRole);
    QPushButton *cancel = alert->addButton(QString(), QMessageBox::RejectRole);
    // A destructive action is never the answer to a stray Return.
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    // Only the confirm button is connected; Cancel, Escape or closing the box just closes it.
    connect(confirm, &QPushButton::clicked, &m_model, &SettingsViewModel::clearHistoryConfirmed);
    m_clearAlert = alert;
    retranslateClearAlert();
    // open() shows the box window-modal and returns at once, so the answer arrives only through
    // the connection above.
    alert->open();
    return alert;
}

void StoragePane::retranslateClearAlert()
{
    // Called from retranslate on every language change, so it has to do nothing while no box is
    // open.
    if (!m_clearAlert)
        return;
    m_clearAlert->setWindowTitle(localized(QStringLiteral("settings.clear_history.alert.title"),
                                           QStringLiteral("Clear all history?")));
    m_clearAlert->setText(cannotBeUndone());
    // Buttons are told apart by their role, because only the box itself is kept.
    for (QAbstractButton *button : m_clearAlert->buttons()) {
        button->setText(m_clearAlert->buttonRole(button) == QMessageBox::DestructiveRole
                            ? clearTitle()
                            : localized(QStringLiteral("settings.clear_history.cancel"),
                                        QStringLiteral("Cancel")));
    }
}

void StoragePane::refresh()
{
    m_formatPicker->showValue(m_model.imageStorageFormat());
    m_limitPicker->showValue(m_model.displayedHistoryLimit());
    const QString regular = localized(QStringLiteral("settings.storage.regular_history"),
                                      QStringLiteral("Regular History"));
    // With the fallback texts and 250 items stored under a limit of 1000, this reads "Regular
    // History 250/1000 items".
    m_currentUsage->setText(QStringLiteral("%1 %2/%3 %4")
                                .arg(regular, QString::number(m_model.regularHistoryCount()),
                                     QString::number(m_model.displayedHistoryLimit()), unitWord()));
    // One decimal and SI units in powers of 1000: 1,500,000 bytes shows as 1.5 MB in an English
    // locale.
    m_diskUsage->setText(
        QLocale().formattedDataSize(m_model.totalDiskUsage(), 1, QLocale::DataSizeSIFormat));
    // A history that can only be read is not cleared; a clearing the history refused says why.
    const bool readOnly = m_model.isHistoryReadOnly();
    m_clearButton->setEnabled(!readOnly);
    // Read-only comes first, so a failure message is shown only for a history that can be written.
    if (readOnly) {
        m_clearCaption->setText(localized(QStringLiteral("settings.clear_history.read_only"),
                                          QStringLiteral("The history is read-only: it cannot be "
                                                         "cleared.")));
    } else if (const std::optional<QString> &failure = m_model.clearHistoryFailure()) {
        // The failure text fills %1 after localization, so a translation can place it anywhere in
        // the sentence.
        m_clearCaption->setText(localized(QStringLiteral("settings.clear_history.failed"),
                                          QStringLiteral("Not cleared: %1"))
                                    .arg(*failure));
    } else {
        // With neither case, the caption repeats the warning the dialog gives.
        m_clearCaption->setText(cannotBeUndone());
    }
}

void StoragePane::retranslate()
{
    const QString formatTitle = localized(QStringLiteral("settings.image_storage.title"),
                                          QStringLiteral("Image Storage Format"));
    // The section title and the row label share one string.
    m_formatSection->setTitle(formatTitle);
    m_formatLabel->setText(formatTitle);
    const QString formats[] = {
        localized(QStringLiteral("settings.image_storage.jpeg"),
                  QStringLiteral("JPEG (High Quality, Recommended)")),
        localized(QStringLiteral("settings.image_storage.png"),
                  QStringLiteral("PNG (Lossless, Medium Size)")),
        localized(QStringLiteral("settings.image_storage.tiff"),
                  QStringLiteral("TIFF (Original / Large)")),
    };
    // Texts are set by index from the three-entry formats array, in the order the constructor
    // added jpeg, png and tiff.
    for (int i = 0; i < m_formatPicker->count(); ++i)
        m_formatPicker->setItemText(i, formats[i]);
    m_formatNote->setText(localized(
        QStringLiteral("settings.image_storage.note"),
        QStringLiteral(
            "Only affects newly captured images; existing history files are unchanged.")));

    m_capacitySection->setTitle(localized(QStringLiteral("settings.storage.capacity.title"),
                                          QStringLiteral("History Capacity")));
    m_keepHistoryLabel->setText(
        localized(QStringLiteral("settings.storage.keep_history"), QStringLiteral("Keep History")));
    // Each item's text is rebuilt from its data, so the unit word follows the language.
    for (int i = 0; i < m_limitPicker->count(); ++i)
        m_limitPicker->setItemText(
            i,
            QStringLiteral("%1 %2").arg(QString::number(m_limitPicker->itemData(i).toInt()),
                                        unitWord()));
    m_currentUsageLabel->setText(localized(QStringLiteral("settings.storage.current_capacity"),
                                           QStringLiteral("Current Usage")));
    m_diskUsageLabel->setText(
        localized(QStringLiteral("settings.storage.disk_usage"), QStringLiteral("Disk Usage")));
    m_favoritesLabel->setText(
        localized(QStringLiteral("settings.storage.favorites"), QStringLiteral("Favorites")));
    m_favoritesValue->setText(
        localized(QStringLiteral("settings.storage.favorites.value"),
                  QStringLiteral("No separate limit (bounded by history limit)")));

    m_clearSection->setTitle(
        localized(QStringLiteral("settings.storage.title"), QStringLiteral("Storage")));
    m_clearTitle->setText(
        localized(QStringLiteral("settings.clear_history"), QStringLiteral("Clear History")));
    m_clearButton->setText(clearTitle());
    // An open confirmation box is retranslated as well; refresh then rewrites the usage line and
    // caption, which hold localized words.
    retranslateClearAlert();
    refresh();
}
