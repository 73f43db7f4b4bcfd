/*
 * Maps a search field command to what the window does, depending on whether the preview is shown
 * and whether the field is empty.
 */
#include "SearchFieldCommand.h"

SearchFieldAction searchFieldAction(SearchFieldCommand command, bool previewVisible,
                                    bool fieldEmpty)
{
    switch (command) {
    // Escape clears a non-empty search first. A second press on the empty field closes the
    // preview, or hides the window when there is no preview.
    case SearchFieldCommand::cancelOperation:
        if (previewVisible)
            return fieldEmpty ? SearchFieldAction::closePreview
                              : SearchFieldAction::clearPreviewSearch;
        return fieldEmpty ? SearchFieldAction::hideWindow : SearchFieldAction::clearListSearch;
    case SearchFieldCommand::insertNewline:
        return previewVisible ? SearchFieldAction::swallow : SearchFieldAction::pasteSelectedItem;
    case SearchFieldCommand::moveDown:
        return previewVisible ? SearchFieldAction::nextMatch : SearchFieldAction::selectNextItem;
    case SearchFieldCommand::moveUp:
        return previewVisible ? SearchFieldAction::previousMatch
                              : SearchFieldAction::selectPreviousItem;
    }
    // Reached only with a value outside the enum's four commands.
    return SearchFieldAction::swallow;
}
