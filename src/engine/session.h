#pragma once

#include "engine/sqlite_handle.h"
#include "engine/table_locks.h"
#include "engine/table_schema.h"
#include "util/secret_bytes.h"

#include <QHash>
#include <QList>
#include <functional>
#include <optional>
#include <vector>

// A session owns one connection; each table file it uses is attached to it under the table's
// name. It keeps the passwords it knows and asks its password handler for one it lacks.
namespace tovik::engine {

struct PasswordRequest {
    QString tableName;
    QString path;
    int attempt = 1;
};

struct PasswordAnswer {
    std::vector<SecretBytes> keys; // tried in turn; the one that opens the table is kept
    bool retry = false;            // false: give up, and the open fails with a wrong-password error
    std::optional<Failure> failure; // set: the open fails with it (the keys could not be made)

    static PasswordAnswer withKey(SecretBytes key) {
        PasswordAnswer answer;
        answer.keys.push_back(std::move(key));
        answer.retry = true;
        return answer;
    }
};

using PasswordHandler = std::function<PasswordAnswer(const PasswordRequest&)>;

// Facts kept in every table file beside its rows.
struct TableInfo {
    QString formatVersion;
    int userMajor = 0;
    int userMinor = 0;
    QString locale;
    bool encrypted = false;
    qint64 rows = 0;
};

inline const QString kFormatVersion = QStringLiteral("4.00");
inline const QString kMetaTable = QStringLiteral("_tovik_meta");

class Session {
public:
    explicit Session(QString name = QStringLiteral("Default"));
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The session used by data sets that name none.
    static Session& defaultSession();

    const QString& name() const { return m_name; }
    LockSettings lockSettings;
    QString privateDirectory;

    // The session keeps its own secret copy of each password it is given. A password is any key
    // SQLCipher takes: raw keys (engine/raw_key.h) are tried before passphrases, which cost a
    // slow derivation at every try.
    void addPassword(QByteArrayView password);
    void removePassword(QByteArrayView password);
    void removeAllPasswords();
    bool knowsPassword(QByteArrayView password) const;
    void setPasswordHandler(PasswordHandler handler) { m_handler = std::move(handler); }

    // Attaches Name.dat of the folder under the table's name, trying the known passwords, then
    // asking the handler. Attaching a table that is already attached from the folder does nothing.
    Result<void> attach(const QString& folder, const QString& tableName);
    void detach(const QString& tableName);
    bool isAttached(const QString& tableName) const;
    void close(); // detaches every table and closes the connection

    Result<sqlite3*> connection();
    Result<TableSchema> schemaOf(const QString& tableName);
    // The facts kept in an attached table's file.
    Result<TableInfo> tableInfo(const QString& tableName);
    TableLockFile* lockFile(const QString& tableName);

    // Data sets that work on a table hold it open; an exclusive open fails while any other
    // session or process holds it. Counted, so that each data set releases only its own hold.
    Result<void> acquireOpen(const QString& tableName, bool exclusive);
    void releaseOpen(const QString& tableName);

    // Creates a new table file (written aside, then renamed into place) encrypted under the key.
    static Result<void> createTableFile(const QString& folder, const QString& tableName,
                                        const TableSchema& schema, QByteArrayView key,
                                        int userMajor = 0);

private:
    struct Attached {
        QString folder;
        QString path;
        TableSchema schema;
        std::unique_ptr<TableLockFile> locks;
        int openCount = 0;
    };

    Result<void> tryKey(const QString& path, const QString& tableName, QByteArrayView key);

    QString m_name;
    ConnectionHandle m_db;
    std::vector<SecretBytes> m_passwords;
    std::map<QString, SecretBytes> m_keyByPath; // the key that last opened each file: tried first
    PasswordHandler m_handler;
    std::map<QString, Attached> m_attached;
};

} // namespace tovik::engine
