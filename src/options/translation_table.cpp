/*
 * Keeps the language table as a table-engine file that holds one row per window class, component
 * and property. It also converts the table to and from a JSON source. readLanguageSource and
 * writeLanguageTable carry the source into a table file at build time. LanguageTable::read
 * attaches the file in its own session, selects every row in Id order and groups the rows by
 * sForm. Writing builds the file in a side folder inside one transaction, then moves it onto the
 * target path.
 */
#include "options/translation_table.h"

#include "engine/session.h"
#include "engine/sql_dialect.h"
#include "engine/sqlite_handle.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tovik {

namespace {

const QString kRowsSession = QStringLiteral("LanguageTable");

// The path's file name without its last suffix: "x_eng.dat" gives "x_eng", which serves as both
// the attached name and the table name.
QString tableNameOf(const QString& path) {
    return QFileInfo(path).completeBaseName();
}

engine::TableSchema languageSchema() {
    using engine::FieldDef;
    using engine::FieldType;
    engine::TableSchema schema;
    schema.fields = {FieldDef{QStringLiteral("Id"), FieldType::AutoInc, 0, {}, false},
                     FieldDef{QStringLiteral("sForm"), FieldType::String, 64, {}, true},
                     FieldDef{QStringLiteral("sControl"), FieldType::String, 64, {}, false},
                     FieldDef{QStringLiteral("sCampo"), FieldType::String, 16, {}, true},
                     FieldDef{QStringLiteral("sTraduccion"), FieldType::Memo, 0, {}, false}};
    schema.indexes = {
        engine::IndexDef{QStringLiteral("Primary"), {QStringLiteral("Id")}, true, false, true}};
    return schema;
}

// The quoted table name on both sides of the dot. readRows and insertRows address the table this
// way after session.attach was given the same name.
QString qualified(const QString& table) {
    return engine::sqlIdentifier(table) + QLatin1Char('.') + engine::sqlIdentifier(table);
}

Result<QList<LanguageRow>> readRows(engine::Session& session, const QString& table) {
    Result<sqlite3*> db = session.connection();
    if (!db)
        return db.failure();
    Result<engine::Statement> statement = engine::Statement::prepare(
        *db, QStringLiteral("SELECT sForm, sControl, sCampo, sTraduccion FROM %1 ORDER BY Id")
                 .arg(qualified(table)));
    if (!statement)
        return statement.failure();
    QList<LanguageRow> rows;
    int rc = SQLITE_ROW;
    // Id is AutoInc and the rows were inserted in source order, so ORDER BY Id gives them back in
    // that order. A null sTraduccion becomes translated == false.
    while ((rc = statement->step()) == SQLITE_ROW) {
        const QVariant text = statement->column(3);
        rows.append(LanguageRow{statement->column(0).toString(), statement->column(1).toString(),
                                statement->column(2).toString(), text.toString(), !text.isNull()});
    }
    // The loop also ends on an error code, so anything other than SQLITE_DONE means the rows were
    // not all read.
    if (rc != SQLITE_DONE)
        return engine::sqliteFailure(*db, rc,
                                     QStringLiteral("The language table could not be read:"));
    return rows;
}

Result<void> insertRows(engine::Session& session, const QString& table,
                        const QList<LanguageRow>& rows) {
    Result<sqlite3*> db = session.connection();
    if (!db)
        return db.failure();
    const QString what = QStringLiteral("The language table could not be written:");
    // All the inserts run in one transaction, so a failure partway leaves no rows behind.
    if (auto begun = engine::execute(*db, QStringLiteral("BEGIN"), what); !begun)
        return begun;
    Result<engine::Statement> statement = engine::Statement::prepare(
        *db, QStringLiteral("INSERT INTO %1 (sForm, sControl, sCampo, sTraduccion) "
                            "VALUES (?, ?, ?, ?)")
                 .arg(qualified(table)));
    if (!statement)
        return statement.failure();
    for (const LanguageRow& row : rows) {
        // The one prepared statement is reused for every row, so it is reset before each set of
        // bindings.
        statement->reset();
        statement->bind(1, row.sForm);
        statement->bind(2, row.sControl);
        statement->bind(3, row.sCampo);
        // An untranslated row is stored as SQL NULL, which readRows turns back into translated ==
        // false.
        statement->bind(4, row.translated ? QVariant(row.sTraduccion) : QVariant());
        if (auto inserted = statement->run(what); !inserted) {
            // The rollback's own result is dropped, so the caller sees the insert's failure.
            engine::execute(*db, QStringLiteral("ROLLBACK"), what).ok();
            return inserted;
        }
    }
    return engine::execute(*db, QStringLiteral("COMMIT"), what);
}

Result<LanguageRow> rowFromJson(const QString& form, const QJsonValue& value) {
    // A value that is not an object gives an empty object here, so its sCampo is empty and the
    // check below rejects it.
    const QJsonObject object = value.toObject();
    const QJsonValue text = object.value(QStringLiteral("sTraduccion"));
    LanguageRow row{form, object.value(QStringLiteral("sControl")).toString(),
                    object.value(QStringLiteral("sCampo")).toString(), text.toString(),
                    !text.isNull() && !text.isUndefined()};
    if (!value.isObject() || row.sCampo.isEmpty())
        return fail(QStringLiteral("A row of %1 has no property (sCampo).").arg(form));
    return row;
}

// A value as JSON text: the array's brackets around it are cut off.
QByteArray jsonText(const QJsonValue& value) {
    // A lone value is wrapped in a one-element array because the document serialises only arrays
    // and objects. The string a"b gives ["a\"b"], and cutting the first and last byte leaves
    // "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

LanguageTable::LanguageTable(const QList<LanguageRow>& rows)
    : m_rowCount(static_cast<int>(rows.size())) {
    // Rows are grouped by window class. Within a class they keep the order given, and m_rowCount
    // counts the rows of every class.
    for (const LanguageRow& row : rows)
        m_rows[row.sForm].append(row);
}

// A class with no rows gives an empty list.
QList<LanguageRow> LanguageTable::rowsFor(const QString& className) const {
    return m_rows.value(className);
}

Result<LanguageTable> LanguageTable::read(const QString& path) {
    // A session of its own that knows no password: the table is not encrypted, and it is read
    // whole at once, so no lock file is needed beside it (the installed folder is read-only).
    engine::Session session(kRowsSession);
    // The table inside the file bears the file's base name, so a renamed file is looked up under
    // its new name.
    const QString table = tableNameOf(path);
    if (auto attached = session.attach(QFileInfo(path).absolutePath(), table); !attached)
        return attached.failure();
    Result<QList<LanguageRow>> rows = readRows(session, table);
    if (!rows)
        return rows.failure();
    return LanguageTable(*rows);
}

QString languageTableFileName() {
    return Nombre_Ejecutable(false) + QStringLiteral("_eng.dat");
}

QString languageTablePath() {
    // With the program in /opt/x/bin, this tries /opt/x/bin/<name>_eng.dat first, then
    // /opt/x/share/tovik-passwords/<name>_eng.dat.
    const QString beside = QDir(Directorio_Programa()).filePath(languageTableFileName());
    const QString installed =
        QDir::cleanPath(Directorio_Programa() + QStringLiteral("/../share/tovik-passwords/") +
                        languageTableFileName());
    if (!QFileInfo::exists(beside) && QFileInfo::exists(installed))
        return installed;
    return beside;
}

Result<QList<LanguageRow>> readLanguageSource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A file that fails to parse or holds an array is rejected here, with the parser's message.
    if (!document.isObject())
        return fail(
            QStringLiteral("%1 is not an object of windows: %2").arg(path, error.errorString()));
    QList<LanguageRow> rows;
    const QJsonObject windows = document.object();
    // Window classes are visited in the object's key order, while each class's rows keep their
    // array order. The first bad row stops the whole read.
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if (!it.value().isArray())
            return fail(QStringLiteral("%1: the rows of %2 are not a list.").arg(path, it.key()));
        for (const QJsonValue& value : it.value().toArray()) {
            Result<LanguageRow> row = rowFromJson(it.key(), value);
            if (!row)
                return fail(QStringLiteral("%1: %2").arg(path, row.message()));
            rows.append(*row);
        }
    }
    return rows;
}

QByteArray languageSourceJson(const QList<LanguageRow>& rows) {
    // One row per line, so that the source reads and diffs row by row.
    QStringList forms;
    // Collects each window class once, in first-seen order, then sorts the classes so that the
    // output does not depend on row order.
    for (const LanguageRow& row : rows) {
        if (!forms.contains(row.sForm))
            forms.append(row.sForm);
    }
    forms.sort();
    QByteArray out = "{\n";
    for (qsizetype f = 0; f < forms.size(); ++f) {
        out += "    " + jsonText(forms[f]) + ": [\n";
        QList<QByteArray> lines;
        for (const LanguageRow& row : rows) {
            if (row.sForm != forms[f])
                continue;
            const QJsonValue text = row.translated ? QJsonValue(row.sTraduccion) : QJsonValue();
            lines.append("        {\"sControl\": " + jsonText(row.sControl) + ", \"sCampo\": " +
                         jsonText(row.sCampo) + ", \"sTraduccion\": " + jsonText(text) + "}");
        }
        // Only the last class gets no trailing comma. A class's rows keep their input order.
        out += lines.join(",\n") + "\n    ]" + (f + 1 < forms.size() ? ",\n" : "\n");
    }
    return out + "}\n";
}

Result<void> writeLanguageTable(const QString& path, const QList<LanguageRow>& rows) {
    const QFileInfo target(path);
    // The new table is built in a hidden folder beside the target, and whatever an earlier run
    // left there is removed first.
    const QString aside = target.absolutePath() + QStringLiteral("/.language-table.new");
    QDir(aside).removeRecursively();
    if (!QDir().mkpath(aside))
        return fail(QStringLiteral("The folder %1 cannot be created.").arg(aside));
    const QString table = tableNameOf(path);
    if (auto created = engine::Session::createTableFile(aside, table, languageSchema(), {});
        !created)
        return created;
    {
        engine::Session session(kRowsSession);
        if (auto attached = session.attach(aside, table); !attached)
            return attached;
        if (auto filled = insertRows(session, table, rows); !filled)
            return filled;
    }
    // Session::createTableFile is taken to have made the file as the table name plus ".dat".
    const QString built = QDir(aside).filePath(table + QStringLiteral(".dat"));
    // The old file is removed before the rename.
    QFile::remove(path);
    if (!QFile::rename(built, path))
        return fail(QStringLiteral("The language table %1 cannot be put in place.").arg(path));
    QDir(aside).removeRecursively();
    return {};
}

} // namespace tovik
