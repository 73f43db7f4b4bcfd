#pragma once

// The key commands of the history window's search field, and what each one does depending on
// whether the preview has the field (it is open) and whether the field is empty.
enum class SearchFieldCommand
{
    cancelOperation,
    insertNewline,
    moveDown,
    moveUp
};

enum class SearchFieldAction
{
    closePreview, // the preview closes and gives the focus back
    clearPreviewSearch, // the field is emptied and the preview searched for nothing
    clearListSearch, // the field and the list's search are emptied
    hideWindow, // the window hides, pinned or not
    pasteSelectedItem, // the list pastes its selected entry
    nextMatch, // the preview moves to its next match
    previousMatch, // ... or its previous one
    selectNextItem, // the list selects its next entry
    selectPreviousItem, // ... or its previous one
    swallow, // nothing happens, and the field does not act on the key either
};

SearchFieldAction searchFieldAction(SearchFieldCommand command, bool previewVisible,
                                    bool fieldEmpty);
