#pragma once

#include "platform/text/RecognizedText.h"

#include <QString>

#include <list>
#include <optional>

// The analyses of the images previewed last, by history entry id, so that showing one of them
// again brings back its live text, search and recognised text without a new recognition. Holds
// at most countLimit analyses, dropping the one used longest ago. Main thread only.
class ImageAnalysisCache
{
public:
    static constexpr int countLimit = 8;

    struct ImageAnalysisCacheEntry
    {
        RecognizedText analysis;
    };

    // The process's cache of the previews.
    static ImageAnalysisCache &shared();

    std::optional<RecognizedText> analysis(const QString &key);
    void insert(const QString &key, RecognizedText analysis);
    void clear() { m_entries.clear(); }
    int count() const { return int(m_entries.size()); }

private:
    // Most recently used first.
    std::list<std::pair<QString, ImageAnalysisCacheEntry>> m_entries;
};
