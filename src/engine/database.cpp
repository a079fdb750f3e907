/*
 * Implements a named database over a folder of table files. open() checks that the folder exists
 * and that the session can give a connection, and attach() opens on demand before asking the
 * session to attach one table. Data sets enrol and leave; close() closes each of them, then
 * detaches the folder's tables.
 */
#include "engine/database.h"

#include "engine/data_set.h"
#include "engine/engine_codes.h"

#include <QDir>
#include <QFileInfo>

namespace tovik::engine {

Database::Database(Session& session, QString name, QString folder)
    : m_session(session)
    , m_name(std::move(name))
    , m_folder(std::move(folder)) {}

Database::~Database() {
    close();
    // Data sets still enrolled lose their pointer here, so none keeps pointing at this destroyed
    // database.
    for (DataSet* dataSet : m_dataSets)
        dataSet->m_database = nullptr;
}

void Database::setFolder(const QString& folder) {
    // Closing before the folder changes lets close() detach by the old folder's table names.
    close();
    m_folder = folder;
}

Result<void> Database::open() {
    if (m_connected)
        return {};
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        return fail(QStringLiteral("The database folder %1 does not exist.").arg(m_folder),
                    kFolderError);
    // The connection is asked for only to prove one is available; it is not kept here.
    if (auto db = m_session.connection(); !db)
        return db.failure();
    m_connected = true;
    return {};
}

void Database::close() {
    for (DataSet* dataSet : m_dataSets)
        dataSet->close();
    if (m_connected) {
        for (const QString& table : tableNames())
            m_session.detach(table);
    }
    m_connected = false;
}

QStringList Database::tableNames() const {
    QStringList names;
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files)
        names.append(file.completeBaseName());
    return names;
}

Result<void> Database::attach(const QString& tableName) {
    if (auto opened = open(); !opened)
        return opened;
    return m_session.attach(m_folder, tableName);
}

int Database::openDataSetCount() const {
    return static_cast<int>(std::count_if(m_dataSets.begin(), m_dataSets.end(),
                                          [](DataSet* d) { return d->isOpen(); }));
}

void Database::enrol(DataSet* dataSet) {
    // Duplicates are skipped, so close() closes each data set once.
    if (!m_dataSets.contains(dataSet))
        m_dataSets.append(dataSet);
}

void Database::leave(DataSet* dataSet) {
    m_dataSets.removeAll(dataSet);
}

} // namespace tovik::engine
