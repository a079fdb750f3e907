#pragma once

#include "engine/data_set.h"
#include "engine/sql_dialect.h"

#include <QStringList>

// The rows of an SQL statement of the program's dialect. A SELECT of one table asked to be live
// gives rows that can be edited; SELECT ... INTO "\memory\Name" creates the in-memory table and
// shows it, live.
namespace tovik::engine {

class Query final : public DataSet {
public:
    explicit Query(Database& database);

    void setSql(const QStringList& lines) { m_lines = lines; }
    void setSql(const QString& text) { m_lines = QStringList{text}; }
    const QStringList& sql() const { return m_lines; }
    QStringList& sqlLines() { return m_lines; }

    bool requestLive = false;
    bool isLive() const override;
    QString liveTable() const override;

    // Runs a statement that returns no rows (DELETE, INSERT, UPDATE ...); the count of rows it
    // changed.
    Result<int> execSql();

protected:
    Result<QString> selectSql() override;
    QStringList tablesNeeded() const override;
    Result<void> prepareOpen() override;

private:
    Result<void> translate();
    QStringList referencedTables() const;

    QStringList m_lines;
    TranslatedStatement m_translated;
    QString m_translatedFrom;
};

} // namespace tovik::engine
