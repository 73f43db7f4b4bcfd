/*
 * Builds the general settings pane and keeps its three controls in step with three sources: the
 * LaunchAtLogin service, the settings model and the language manager. User edits go straight to
 * those sources. Each source's change signal calls refresh, which reads all three back into the
 * controls. Because refresh blocks the check boxes' signals and uses showValue on the picker, a
 * refresh never writes back. The language picker keeps each AppLanguage as int item data and acts
 * only on committed choices.
 */
#include "GeneralPane.h"

#include "app/LaunchAtLogin.h"
#include "l10n/LanguageManager.h"
#include "settings/SettingsViewModel.h"
#include "settings/panes/PickerComboBox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>

GeneralPane::GeneralPane(SettingsViewModel &model, LaunchAtLogin &launchAtLogin,
                         LanguageManager &languageManager, QWidget *parent)
    : SettingsPaneWidget(parent)
    , m_model(model)
    , m_launchAtLoginService(launchAtLogin)
    , m_languageManager(languageManager)
{
    QFormLayout *general = addSection(m_generalSection);
    m_launchAtLogin = new QCheckBox(m_generalSection);
    m_showPinButton = new QCheckBox(m_generalSection);
    general->addRow(m_launchAtLogin);
    general->addRow(m_showPinButton);

    QFormLayout *language = addSection(m_languageSection);
    m_languageLabel = new QLabel(m_languageSection);
    m_languagePicker = new PickerComboBox(m_languageSection);
    m_languagePicker->setMinimumContentsLength(20);
    // One item per allAppLanguages value, in that order. retranslate names the items by position
    // from its choices array, so that array follows the same order.
    for (const AppLanguage choice : allAppLanguages)
        m_languagePicker->addItem(QString(), QVariant::fromValue(int(choice)));
    language->addRow(m_languageLabel, m_languagePicker);

    connect(m_launchAtLogin, &QCheckBox::toggled, this,
            [this](bool on) { m_launchAtLoginService.setEnabled(on); });
    connect(&m_launchAtLoginService, &LaunchAtLogin::isEnabledChanged, this, &GeneralPane::refresh);
    connect(m_showPinButton, &QCheckBox::toggled, this,
            [this](bool on) { m_model.setShowPinButton(on); });
    connect(&m_model, &SettingsViewModel::generalChanged, this, &GeneralPane::refresh);
    connect(m_languagePicker, &PickerComboBox::committed, this, [this](int index) {
        // The item data holds the AppLanguage as an int, so it is cast back here.
        m_languageManager.setLanguage(AppLanguage(m_languagePicker->itemData(index).toInt()));
    });
    connect(&m_languageManager, &LanguageManager::currentLanguageChanged, this,
            &GeneralPane::refresh);

    // Texts and values are set once here; afterwards only the signals above update them.
    retranslate();
    refresh();
}

void GeneralPane::refresh()
{
    // Without the blocker, setChecked would fire toggled and call setEnabled with the value just
    // read from the service.
    const QSignalBlocker launchBlocker(m_launchAtLogin);
    m_launchAtLogin->setChecked(m_launchAtLoginService.isEnabled());
    const QSignalBlocker pinBlocker(m_showPinButton);
    m_showPinButton->setChecked(m_model.showPinButton());
    // showValue selects by item data without emitting, so refreshing never sets a language.
    m_languagePicker->showValue(int(m_languageManager.currentLanguage()));
}

void GeneralPane::retranslate()
{
    m_generalSection->setTitle(
        localized(QStringLiteral("settings.general.title"), QStringLiteral("General")));
    m_launchAtLogin->setText(
        localized(QStringLiteral("settings.launch_at_login"), QStringLiteral("Launch at Login")));
    m_showPinButton->setText(
        localized(QStringLiteral("settings.show_pin_button"), QStringLiteral("Show Pin Button")));
    const QString languageTitle
        = localized(QStringLiteral("settings.language.title"), QStringLiteral("Language"));
    // One text serves as both the section title and the picker's label.
    m_languageSection->setTitle(languageTitle);
    m_languageLabel->setText(languageTitle);
    const QString choices[] = {
        localized(QStringLiteral("settings.language.system"), QStringLiteral("Follow System")),
        localized(QStringLiteral("settings.language.english"), QStringLiteral("English")),
        localized(QStringLiteral("settings.language.chinese"), QStringLiteral(u"简体中文")),
    };
    for (int i = 0; i < m_languagePicker->count(); ++i)
        m_languagePicker->setItemText(i, choices[i]);
}
