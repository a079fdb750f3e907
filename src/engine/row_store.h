#pragma once

#include "util/result.h"

#include <QVariantList>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

// The rows of a data set, held in one of two ways: every row in memory, or only the ordered Ids
// of the rows with a small window of rows read on demand (blocks of neighbouring rows, the least
// recently used dropped first). Both ways answer the same calls, so the data set does not care
// which one it holds.
namespace tovik::engine {

class RowStore {
public:
    // Reads the rows of these Ids, in any order; an Id without a row is one that no longer
    // exists.
    using Fetch = std::function<Result<std::vector<QVariantList>>(const std::vector<qint64>& ids)>;

    static constexpr int kBlockRows = 256;
    static constexpr int kBlocksHeld = 8;

    void holdAll(std::vector<QVariantList> rows, int idColumn);
    void holdKeys(std::vector<qint64> ids, int idColumn, Fetch fetch);
    void clear();

    bool holdsKeysOnly() const { return static_cast<bool>(m_fetch); }
    int count() const;
    bool isEmpty() const { return count() == 0; }
    // The values of a row; read with its block when not held. Empty when the row no longer
    // exists or could not be read (see fetchFailure).
    QVariantList row(int index) const;
    qint64 idOf(int index) const; // 0 without an Id
    int indexOf(qint64 id) const; // -1 when absent
    // The rows whose values are in memory now.
    int heldRowCount() const;
    // The last failure to read a block of rows; cleared by the next read that works.
    const std::optional<Failure>& fetchFailure() const { return m_fetchFailure; }

    void append(QVariantList row);
    void erase(int index);
    void replace(int index, QVariantList row);

private:
    struct Cached {
        QVariantList values;
        quint64 block = 0;
    };
    struct Block {
        std::vector<qint64> ids;
        quint64 lastUse = 0;
    };

    qint64 idIn(const QVariantList& row) const;
    void fetchBlockOf(int index) const;
    // Puts the values into the window under the given block (the newest when 0).
    void keep(qint64 id, QVariantList values, quint64 block) const;
    quint64 newBlock() const;
    void dropOldBlocks() const;

    int m_idColumn = -1;
    std::vector<QVariantList> m_rows; // every row, when not in keys mode
    std::vector<qint64> m_ids;        // the Ids in order, in keys mode
    Fetch m_fetch;
    // The window: a cache of rows by Id, filled and dropped a block at a time.
    mutable std::unordered_map<qint64, Cached> m_cache;
    mutable std::map<quint64, Block> m_blocks;
    mutable quint64 m_clock = 0;
    mutable std::optional<Failure> m_fetchFailure;
};

} // namespace tovik::engine
