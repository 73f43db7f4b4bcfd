#pragma once

#include "platform/core/UserDefaults.h"

#include <QRegularExpression>
#include <QStringList>

// Turns the drag-and-paste diagnostics on while it lives.
class DragPasteDiagnostics
{
public:
    DragPasteDiagnostics() { UserDefaults::standard().setBool(kKey, true); }
    ~DragPasteDiagnostics() { UserDefaults::standard().remove(kKey); }
    DragPasteDiagnostics(const DragPasteDiagnostics &) = delete;
    DragPasteDiagnostics &operator=(const DragPasteDiagnostics &) = delete;

    // Log lines with every lease identity replaced by "<lease>".
    static QStringList withoutLeaseIds(QStringList lines)
    {
        static const QRegularExpression leaseId(QStringLiteral(" lease=[0-9A-F-]{36}$"));
        for (QString &line : lines)
            line.replace(leaseId, QStringLiteral(" lease=<lease>"));
        return lines;
    }

private:
    static inline const QString kKey = QStringLiteral("debug.drag_paste_logging");
};
