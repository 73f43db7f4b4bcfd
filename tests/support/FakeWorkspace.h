#pragma once

#include "platform/desktop/Workspace.h"

#include <QList>

// A desktop whose front application a test sets. Activations are recorded; a successful one
// brings the application to the front as the desktop would.
class FakeWorkspace final : public Workspace
{
public:
    std::optional<RunningApplication> frontmostApplication() const override { return m_frontmost; }
    void setFrontmostApplication(std::optional<RunningApplication> application)
    {
        m_frontmost = std::move(application);
    }

    bool activate(const RunningApplication &application) override
    {
        m_activations.append(application);
        if (m_activationSucceeds)
            switchTo(application);
        return m_activationSucceeds;
    }
    void setActivationSucceeds(bool succeeds) { m_activationSucceeds = succeeds; }
    const QList<RunningApplication> &activations() const { return m_activations; }

    // The user brings application to the front: it becomes frontmost and the activation is
    // announced.
    void switchTo(const RunningApplication &application)
    {
        m_frontmost = application;
        notificationCenter().post(didActivateApplicationNotification, {},
                                  {{applicationKey, QVariant::fromValue(application)}});
    }

private:
    std::optional<RunningApplication> m_frontmost;
    QList<RunningApplication> m_activations;
    bool m_activationSucceeds = true;
};
