#include "LaunchAtLogin.h"

#include "platform/core/Log.h"

#include <QCoreApplication>

LaunchAtLogin::LaunchAtLogin(AutostartEntry entry, QObject *parent)
    : QObject(parent)
    , m_entry(std::move(entry))
    , m_isEnabled(m_entry.isEnabled())
{ }

LaunchAtLogin &LaunchAtLogin::shared()
{
    static LaunchAtLogin instance(
        AutostartEntry(QStringLiteral("larkspool"), QStringLiteral("Larkspool"),
                       QCoreApplication::applicationFilePath(), QStringLiteral("larkspool")));
    return instance;
}

void LaunchAtLogin::setEnabled(bool enabled)
{
    if (m_isEnabled != enabled) {
        m_isEnabled = enabled;
        Q_EMIT isEnabledChanged(enabled);
    }
    updateRegistration();
}

void LaunchAtLogin::updateRegistration()
{
    if (m_isEnabled == m_entry.isEnabled())
        return;
    QString error;
    const bool updated = m_isEnabled ? m_entry.enable(&error) : m_entry.disable(&error);
    if (updated)
        return;
    logLine(QStringLiteral("Failed to update Launch at Login status: ") + error);
    if (m_isEnabled != m_entry.isEnabled())
        QMetaObject::invokeMethod(this, &LaunchAtLogin::refreshStatus, Qt::QueuedConnection);
}

void LaunchAtLogin::refreshStatus()
{
    setEnabled(m_entry.isEnabled());
}
