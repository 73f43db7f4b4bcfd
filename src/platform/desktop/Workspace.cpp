/*
 * Matches an application to this process by a nonzero process id.
 */
#include "Workspace.h"

#include <QCoreApplication>

bool Workspace::isOwnProcess(const RunningApplication &application) const
{
    return application.pid != 0 && application.pid == QCoreApplication::applicationPid();
}
