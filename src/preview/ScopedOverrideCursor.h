#pragma once

#include <QCursor>
#include <QGuiApplication>

// Pushes a cursor on the application's override-cursor stack and pops it when it goes, so every
// push is matched by exactly one pop.
class ScopedOverrideCursor
{
public:
    explicit ScopedOverrideCursor(Qt::CursorShape shape)
    {
        QGuiApplication::setOverrideCursor(QCursor(shape));
    }
    ~ScopedOverrideCursor() { QGuiApplication::restoreOverrideCursor(); }
    ScopedOverrideCursor(const ScopedOverrideCursor &) = delete;
    ScopedOverrideCursor &operator=(const ScopedOverrideCursor &) = delete;
};
