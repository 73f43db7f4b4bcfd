/*
 * A list kept in order of use: a lookup moves the entry it finds to the front, an insert replaces
 * any entry with the same key and puts the new one first, and entries beyond countLimit are
 * dropped from the back.
 */
#include "ImageAnalysisCache.h"

#include <algorithm>

ImageAnalysisCache &ImageAnalysisCache::shared()
{
    static ImageAnalysisCache cache;
    return cache;
}

std::optional<RecognizedText> ImageAnalysisCache::analysis(const QString &key)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&key](const auto &entry) { return entry.first == key; });
    if (found == m_entries.end())
        return std::nullopt;
    // splice relinks the found node to the front without copying the entry.
    m_entries.splice(m_entries.begin(), m_entries, found);
    return m_entries.front().second.analysis;
}

void ImageAnalysisCache::insert(const QString &key, RecognizedText analysis)
{
    std::erase_if(m_entries, [&key](const auto &entry) { return entry.first == key; });
    m_entries.emplace_front(key, ImageAnalysisCacheEntry {std::move(analysis)});
    // With countLimit 8, a ninth distinct key drops the entry used longest ago.
    while (m_entries.size() > std::size_t(countLimit))
        m_entries.pop_back();
}
