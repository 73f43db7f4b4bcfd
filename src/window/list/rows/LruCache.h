#pragma once

#include <QHash>

#include <list>
#include <optional>
#include <utility>

// A map that keeps at most capacity values, dropping the least recently used one first.
template<typename Key, typename Value>
class LruCache
{
public:
    explicit LruCache(std::size_t capacity)
        : m_capacity(capacity)
    { }

    // The value, now the most recently used; none when absent.
    const Value *find(const Key &key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, *it);
        return &(*it)->second;
    }

    void insert(const Key &key, Value value)
    {
        if (const auto it = m_index.constFind(key); it != m_index.constEnd())
            m_order.erase(*it);
        m_order.emplace_front(key, std::move(value));
        m_index.insert(key, m_order.begin());
        while (m_order.size() > m_capacity) {
            m_index.remove(m_order.back().first);
            m_order.pop_back();
        }
    }

    void clear()
    {
        m_order.clear();
        m_index.clear();
    }

    std::size_t size() const { return m_order.size(); }

private:
    using Entry = std::pair<Key, Value>;
    std::size_t m_capacity;
    std::list<Entry> m_order;
    QHash<Key, typename std::list<Entry>::iterator> m_index;
};
