#include "ClipboardTextPreviewController.h"

ClipboardTextPreviewController::ClipboardTextPreviewController(QObject *parent)
    : QObject(parent)
{ }

void ClipboardTextPreviewController::show(const ClipboardItem &, QWidget *, QWidget *) { }

void ClipboardTextPreviewController::hide(bool) { }

void ClipboardTextPreviewController::updateSearch(const QString &, bool) { }

bool ClipboardTextPreviewController::jumpToMatch(int)
{
    return false;
}

bool ClipboardTextPreviewController::isVisible() const
{
    return false;
}
