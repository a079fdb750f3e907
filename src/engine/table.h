#pragma once

#include "engine/data_set.h"

// All the rows of one table, in the order of their Id, optionally filtered.
namespace tovik::engine {

class Table final : public DataSet {
public:
    Table(Database& database, QString tableName);

    const QString& tableName() const { return m_tableName; }
    void setTableName(const QString& name) { m_tableName = name; }

    bool isLive() const override { return true; }

    // Locks the whole table against changes by other sessions and processes.
    Result<void> lockTable();
    void unlockTable();
    QString liveTable() const override;

protected:
    Result<QString> selectSql() override;
    QStringList tablesNeeded() const override;

private:
    QString m_tableName;
};

} // namespace tovik::engine
