#pragma once

#include <QString>

#include <array>

// The five panes of the settings window, in sidebar order.
enum class SettingsPane
{
    general,
    storage,
    privacy,
    shortcuts,
    about
};

inline constexpr std::array<SettingsPane, 5> allSettingsPanes {
    SettingsPane::general, SettingsPane::storage, SettingsPane::privacy, SettingsPane::shortcuts,
    SettingsPane::about};

// The pane's title in the current interface language.
QString settingsPaneTitle(SettingsPane pane);
// The icon-theme name of the pane's sidebar icon.
QString settingsPaneIconName(SettingsPane pane);
