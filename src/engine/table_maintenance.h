#pragma once

#include "engine/table_schema.h"
#include "util/result.h"
#include "util/secret_bytes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

// Maintenance of one table file while no data set has it open: reading its stored facts,
// altering them (locale, user versions, password), repair, optimisation and format upgrade.
//
// Every operation that writes builds a complete new file beside the old one (`<Table>.dat.tmp`,
// owner-only) on its own connection, checks that it opens with the new password only and holds
// every row, syncs it to disk and renames it over the old file. Until that rename the old file is
// never written, so any failure or a cancel leaves it byte for byte as it was. The old file is read
// through a read-only connection, and the table is held open exclusively (lock file) for the
// whole operation, so another session or process that has it open makes it fail with
// kTableInUseExclusive (11013).
namespace tovik::engine {

// Called with 5, 10, ... 100 (at most 20 calls); returning false cancels the operation, which then
// fails with kOperationCancelled and changes nothing. The call with 100 comes after the new file is
// in place and can no longer cancel.
using ProgressCallback = std::function<bool(int percent)>;

struct TableFacts {
    QString formatVersion; // "4.00" for the current format; empty when the file has none
    int userMajor = 0;
    int userMinor = 0;
    QString locale;
    bool encrypted = false;
    int keyIndex = -1; // which of the candidate keys opened it; -1: none (unencrypted)
    qint64 rows = 0;
    TableSchema schema;
};

// The keys to try, as views of keys that the caller holds for the length of the call: no
// copy of a key is made to pass it.
class CandidateKeys {
public:
    CandidateKeys(std::initializer_list<QByteArrayView> keys)
        : m_keys(keys) {}
    CandidateKeys(const QList<QByteArray>& keys)
        : m_keys(keys.begin(), keys.end()) {}
    explicit CandidateKeys(std::vector<QByteArrayView> keys)
        : m_keys(std::move(keys)) {}
    const std::vector<QByteArrayView>& views() const { return m_keys; }

private:
    std::vector<QByteArrayView> m_keys;
};

// Opens with each candidate key in turn, then with the empty key (an unencrypted table).
// Only refuses (11013) while another holder has the table open exclusively: reading is harmless.
Result<TableFacts> readTableFacts(const QString& folder, const QString& table,
                                  const CandidateKeys& candidateKeys);

// readTableFacts after reading every page of the table; a damaged table fails with
// kDamagedTable.
Result<TableFacts> checkTable(const QString& folder, const QString& table,
                              const CandidateKeys& candidateKeys);

struct Alteration {
    std::optional<QString> locale;
    std::optional<int> userMajor;
    std::optional<int> userMinor;
    std::optional<SecretBytes> newKey; // an empty key writes an unencrypted table
    bool keepBackup = false;           // keep the old file as `<Table>.DBK`, owner-only
    // When set, the new file is checked, synced and left at this path (its folder synced too)
    // and the table file stays as it was; keepBackup is then ignored.
    QString writeTo;
};

// Rewrites the table with the changed facts, keeping its structure, rows, Ids and last
// auto-increment value. An alteration that changes nothing leaves the file alone.
// `currentKey` may also be empty, or wrong for an unencrypted table: the empty key is tried next.
Result<void> alterTable(const QString& folder, const QString& table, QByteArrayView currentKey,
                        const Alteration& alteration, const ProgressCallback& progress = {});

Result<void> changeTableKey(const QString& folder, const QString& table, QByteArrayView currentKey,
                            QByteArrayView newKey, const ProgressCallback& progress = {});

// changeTableKey that leaves the new file at `writeTo` for the caller to put in place.
Result<void> stageTableKey(const QString& folder, const QString& table, QByteArrayView currentKey,
                           QByteArrayView newKey, const QString& writeTo,
                           const ProgressCallback& progress = {});

struct RepairReport {
    bool wasDamaged = false;
    qint64 rowsSalvaged = 0; // rows copied into the new file (0 when the table was sound)
    // Rows that could not be read. When the table's row count is still readable (through an
    // intact index) this is exact; otherwise it counts the Ids of the unreadable stretches, so rows
    // deleted long ago inside such a stretch count as well.
    qint64 rowsLost = 0;
    // The damaged file as it was before the repair replaced it (see repairTable); empty when the
    // table was sound.
    QString damagedCopy;
    // The first page (the file's catalogue of its tables) could not be read: the table was
    // rebuilt from its definition with what the other pages still held (see
    // rebuildUnreadableTable); rowsLost is then unknown and left 0.
    bool firstPageLost = false;

    // How many rows the damaged table held: what was read plus what could not be.
    qint64 rowsBefore() const { return rowsSalvaged + rowsLost; }
};

// The folder of the database folder where a repair keeps the damaged files it replaces.
inline const QString kDamagedFolder = QStringLiteral(".damaged");

// Checks the file's integrity. A sound table is left untouched (wasDamaged false). A damaged one
// is rebuilt from its stored definition with every row that can still be read, keeping their Ids.
// A table whose first page or stored definition cannot be read fails with kDamagedTable.
// Before a damaged file is replaced it is copied, owner-only, into the `.damaged` folder of its
// folder (created owner-only) as `<Table> <yyyy-MM-dd hh.mm.ss>.dat`; without that copy nothing is
// replaced. With `keepBackup` the old file stays beside the new one as `<Table>.DBK`.
// With `writeTo` set, the new file is checked, synced and left at that path (its folder synced
// too) and the table file stays as it was, for the caller to put in place together with others;
// the copy of the damaged file is made all the same, and keepBackup is ignored. A sound table
// leaves nothing at `writeTo`.
Result<RepairReport> repairTable(const QString& folder, const QString& table, QByteArrayView key,
                                 bool keepBackup, const ProgressCallback& progress = {},
                                 const QString& writeTo = {});

// Rebuilds a table whose first page cannot be read with `key`, the key the caller knows the
// table is under (another table under the same key opens with it, or the table is under the
// built-in key, where no other key is possible). The first page holds only the file's catalogue
// of its tables; with the file's own salt intact, a new first page made from the table's
// definition under the same key lets the rows of the other pages be salvaged as repairTable
// does. When nothing can be read the new file holds the definition and no row. The damaged file
// is copied into the `.damaged` folder first, and the new file is left at `writeTo` (checked,
// synced) for the caller to put in place.
Result<RepairReport> rebuildUnreadableTable(const QString& folder, const QString& table,
                                            QByteArrayView key, const TableSchema& schema,
                                            int userMajor, const QString& writeTo);

// Rebuilds the table compactly, releasing the space of deleted rows. `writeTo` as for
// repairTable.
Result<void> optimizeTable(const QString& folder, const QString& table, QByteArrayView key,
                           bool keepBackup, const ProgressCallback& progress = {},
                           const QString& writeTo = {});

// Rebuilds a table whose format text is older than the current one (or missing) at the current
// format; true when it did so, false (nothing done) for a table already current.
Result<bool> upgradeTable(const QString& folder, const QString& table, QByteArrayView key,
                          const ProgressCallback& progress = {});

} // namespace tovik::engine
