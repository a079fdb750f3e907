#pragma once

#include "engine/session.h"

#include <QList>
#include <QString>

// A named database: a folder of table files opened through one session. Closing it closes every
// data set that works on it.
namespace tovik::engine {

class DataSet;

class Database {
public:
    Database(Session& session, QString name, QString folder = QString());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Session& session() const { return m_session; }
    const QString& name() const { return m_name; }
    const QString& folder() const { return m_folder; }
    void setFolder(const QString& folder); // closes the database first

    bool keepConnection = true;

    Result<void> open();
    void close();
    bool isConnected() const { return m_connected; }

    // The tables of the folder: the base names of its "*.dat" files.
    QStringList tableNames() const;
    Result<void> attach(const QString& tableName);

    int openDataSetCount() const;
    const QList<DataSet*>& dataSets() const { return m_dataSets; }

private:
    friend class DataSet;
    void enrol(DataSet* dataSet);
    void leave(DataSet* dataSet);

    Session& m_session;
    QString m_name;
    QString m_folder;
    bool m_connected = false;
    QList<DataSet*> m_dataSets;
};

} // namespace tovik::engine
