#pragma once

#include <QString>

class ClipboardHistoryStore;

// The JSON file a run keeps the history in when the database cannot be used at all. Its entries
// are the user's too: the next start that opens the database reads them back into it.
class FallbackHistoryFile
{
public:
    explicit FallbackHistoryFile(QString filePath);

    // Writes every live entry of the file into the database, except those it holds in a newer
    // state, then removes the file. A file that cannot be read, or whose entries the database
    // does not all take, stays for the next start; a line says why.
    void readBackInto(ClipboardHistoryStore &database) const;

private:
    QString m_filePath;
};
