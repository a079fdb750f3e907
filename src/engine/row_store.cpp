/*
 * Holds a data set's rows either all at once or as an ordered Id list whose rows come on demand
 * through the Fetch callback. In keys mode, row() looks an Id up in a cache. On a miss it fetches
 * the whole 256-row block around the index, tags every row with a new block serial, and
 * dropOldBlocks then evicts whole blocks, least recently used first, until at most eight remain.
 * One counter, m_clock, supplies both block serials and use stamps, so a newer block always has a
 * higher serial. Rows added or replaced in keys mode join the newest block.
 */
#include "engine/row_store.h"

#include <algorithm>

namespace tovik::engine {

void RowStore::holdAll(std::vector<QVariantList> rows, int idColumn) {
    clear();
    m_idColumn = idColumn;
    m_rows = std::move(rows);
}

void RowStore::holdKeys(std::vector<qint64> ids, int idColumn, Fetch fetch) {
    clear();
    m_idColumn = idColumn;
    m_ids = std::move(ids);
    m_fetch = std::move(fetch);
}

void RowStore::clear() {
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_ids.clear();
    m_ids.shrink_to_fit();
    m_fetch = nullptr;
    m_cache.clear();
    m_blocks.clear();
    m_fetchFailure.reset();
}

int RowStore::count() const {
    return static_cast<int>(holdsKeysOnly() ? m_ids.size() : m_rows.size());
}

qint64 RowStore::idIn(const QVariantList& row) const {
    return m_idColumn >= 0 ? row.value(m_idColumn).toLongLong() : 0;
}

QVariantList RowStore::row(int index) const {
    if (index < 0 || index >= count())
        return {};
    if (!holdsKeysOnly())
        return m_rows[static_cast<std::size_t>(index)];
    const qint64 id = m_ids[static_cast<std::size_t>(index)];
    auto found = m_cache.find(id);
    if (found == m_cache.end()) {
        fetchBlockOf(index);
        found = m_cache.find(id);
        if (found == m_cache.end())
            return {};
    }
    // Touching one row stamps its whole block as recently used, which keeps a block being read
    // from eviction.
    if (const auto block = m_blocks.find(found->second.block); block != m_blocks.end())
        block->second.lastUse = ++m_clock;
    return found->second.values;
}

qint64 RowStore::idOf(int index) const {
    if (index < 0 || index >= count())
        return 0;
    if (holdsKeysOnly())
        return m_ids[static_cast<std::size_t>(index)];
    return idIn(m_rows[static_cast<std::size_t>(index)]);
}

int RowStore::indexOf(qint64 id) const {
    if (m_idColumn < 0)
        return -1;
    if (holdsKeysOnly()) {
        const auto found = std::find(m_ids.begin(), m_ids.end(), id);
        return found == m_ids.end() ? -1 : static_cast<int>(found - m_ids.begin());
    }
    for (int index = 0; index < count(); ++index) {
        if (idIn(m_rows[static_cast<std::size_t>(index)]) == id)
            return index;
    }
    return -1;
}

int RowStore::heldRowCount() const {
    return static_cast<int>(holdsKeysOnly() ? m_cache.size() : m_rows.size());
}

// Reads the rows of the block around the index that the window does not hold yet.
void RowStore::fetchBlockOf(int index) const {
    // Blocks are aligned on multiples of kBlockRows: index 600 gives rows 512 to 767, cut short at
    // count(). Only the Ids of rows not already cached are passed to the fetch.
    const int first = index / kBlockRows * kBlockRows;
    const int end = std::min(first + kBlockRows, count());
    std::vector<qint64> missing;
    for (int i = first; i < end; ++i) {
        const qint64 id = m_ids[static_cast<std::size_t>(i)];
        if (!m_cache.contains(id))
            missing.push_back(id);
    }
    Result<std::vector<QVariantList>> fetched = m_fetch(missing);
    if (!fetched) {
        // On failure nothing is cached, so the caller's row comes back empty and the next row()
        // call for it fetches again.
        m_fetchFailure = fetched.failure();
        return;
    }
    m_fetchFailure.reset();
    const quint64 block = newBlock();
    for (QVariantList& values : *fetched) {
        const qint64 id = idIn(values);
        keep(id, std::move(values), block);
    }
    // A row that the statement no longer gives is held empty, so it is not asked for again.
    for (const qint64 id : missing) {
        if (!m_cache.contains(id))
            keep(id, {}, block);
    }
    dropOldBlocks();
}

quint64 RowStore::newBlock() const {
    const quint64 serial = ++m_clock;
    m_blocks.emplace(serial, Block{{}, serial});
    return serial;
}

void RowStore::keep(qint64 id, QVariantList values, quint64 block) const {
    if (block == 0)
        block = m_blocks.empty() ? newBlock() : m_blocks.rbegin()->first;
    Block& kept = m_blocks[block];
    kept.ids.push_back(id);
    kept.lastUse = ++m_clock;
    m_cache.insert_or_assign(id, Cached{std::move(values), block});
}

void RowStore::dropOldBlocks() const {
    // Each pass evicts the block with the oldest use stamp until at most kBlocksHeld remain.
    while (m_blocks.size() > static_cast<std::size_t>(kBlocksHeld)) {
        const auto oldest =
            std::min_element(m_blocks.begin(), m_blocks.end(), [](const auto& a, const auto& b) {
                return a.second.lastUse < b.second.lastUse;
            });
        for (const qint64 id : oldest->second.ids) {
            // An Id kept again later belongs to a newer block.
            const auto cached = m_cache.find(id);
            if (cached != m_cache.end() && cached->second.block == oldest->first)
                m_cache.erase(cached);
        }
        m_blocks.erase(oldest);
    }
}

void RowStore::append(QVariantList row) {
    if (!holdsKeysOnly()) {
        m_rows.push_back(std::move(row));
        return;
    }
    const qint64 id = idIn(row);
    m_ids.push_back(id);
    keep(id, std::move(row), 0);
    dropOldBlocks();
}

void RowStore::erase(int index) {
    if (index < 0 || index >= count())
        return;
    if (!holdsKeysOnly()) {
        m_rows.erase(m_rows.begin() + index);
        return;
    }
    const auto at = m_ids.begin() + index;
    // The Id stays listed in its block; when that block is evicted, dropOldBlocks finds the Id
    // missing from the cache and skips it.
    m_cache.erase(*at);
    m_ids.erase(at);
}

void RowStore::replace(int index, QVariantList row) {
    if (index < 0 || index >= count())
        return;
    if (!holdsKeysOnly()) {
        m_rows[static_cast<std::size_t>(index)] = std::move(row);
        return;
    }
    // Keeping the row again moves its cache entry into the newest block, so evicting its old block
    // no longer drops it.
    keep(m_ids[static_cast<std::size_t>(index)], std::move(row), 0);
    dropOldBlocks();
}

} // namespace tovik::engine
