#pragma once

#include "model/ClipboardItem.h"

#include <QString>

#include <optional>

// The text a preview shows for a text or link entry: its text with CR LF and then CR turned
// into LF, not trimmed. None for other kinds, for absent, empty or blank text, and for a text
// held whole by the history store only: the preview is given the whole entry
// (ClipboardItemManager::wholeItem).
std::optional<QString> previewableText(const ClipboardItem &item);

// Whether the preview can show the entry: it has previewable text or a text held by the store,
// or it is an image entry with image bytes in memory or an image file name.
bool canPreview(const ClipboardItem &item);
