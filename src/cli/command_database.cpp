/*
 * Implements the init, tables and list commands over the database folder. init makes the program
 * data folder, prepares the database folder and copies in tables that a release added. tables and
 * list open the data through CliDatabase, which may ask for the program password, then read
 * through the engine session or the main query. list first gathers every record into Listed
 * values, then writes them as text, CSV or JSON. Stored text passes through visibleText, csvField
 * or jsonWithEscapes, so control and invisible characters are not written raw.
 */
#include "cli/command_database.h"

#include "cli/cli_database.h"
#include "cli/command_line.h"
#include "cli/input_checks.h"
#include "data/catalogue.h"
#include "engine/query.h"
#include "security/site_list.h"
#include "shell/database_folder.h"
#include "util/private_files.h"
#include "util/program_folders.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tovik::cli {

namespace {

// One value of the CSV listing: its hidden characters escaped as in the text listing, a value
// that a spreadsheet would run as a formula neutralised, then quoted when it needs to be.
QString csvField(const QString& value) {
    // spreadsheetSafe runs first, so the apostrophe it may add is inside any quoting. visibleText
    // has already escaped line breaks, so only a comma or a double quote still needs quotes. For
    // example, a,"b" becomes "a,""b""".
    QString text = visibleText(spreadsheetSafe(value));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))) {
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

// JSON escapes the characters below U+0020 itself; the others a terminal would act on or that
// hide or turn round text (DEL, C1 controls, bidirectional and zero-width characters) become
// "\uHHHH" escapes too, which every JSON reader restores. They can stand only inside strings.
QString jsonWithEscapes(const QByteArray& json) {
    // The compact JSON text is decoded back to UTF-16 so that it can be scanned character by
    // character; each QChar is one UTF-16 unit.
    const QString text = QString::fromUtf8(json);
    QString escaped;
    escaped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond the first plane is escaped as its two surrogates, as JSON writes it.
        const bool pair =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const char32_t code =
            pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        // Below U+0020 only the document's own line breaks are left: JSON escaped the rest.
        const bool escape = code >= 0x20 && isEscapedCharacter(code);
        for (qsizetype k = i; k < i + units; ++k) {
            if (escape)
                escaped += QStringLiteral("\\u%1").arg(unsigned(text.at(k).unicode()), 4, 16,
                                                       QLatin1Char('0'));
            else
                escaped += text.at(k);
        }
        // Together with the loop's ++i, this steps past the low surrogate of a pair.
        i += units - 1;
    }
    return escaped;
}

// One record as the listing needs it; sites holds the lines of mPasswords.
struct Listed {
    qint64 id;
    QString name;
    QString group;
    QStringList sites;
};

} // namespace

int runInit(const QStringList& arguments, Streams streams) {
    CommandLine command(QStringLiteral("init"),
                        QStringLiteral("Prepares the database folder from the initial database."));
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    // The program data folder is made before the database folder is prepared; if it cannot be
    // made, init stops without touching the database folder.
    const QString folder = Directorio_Bases_Datos();
    if (!makePrivateFolder(Directorio_Datos_Programa())) {
        streams.err << "tovik-cli init: the folder " << Directorio_Datos_Programa()
                    << " cannot be created." << Qt::endl;
        return ExitFailure;
    }
    // Whether databases were already there is read before Preparar_Bases_Datos runs, so had
    // describes the folder as it was before init.
    const bool had = Hay_Bases_Datos(folder);
    if (!Preparar_Bases_Datos()) {
        streams.err << "tovik-cli init: the database folder " << folder
                    << " could not be prepared from " << initialDataFolder() << "." << Qt::endl;
        return ExitFailure;
    }
    // Like the start-up: tables added by a newer release are copied in, nothing is overwritten.
    if (had && !Mismo_Numero_Bases() && !Copiar_Datos_Iniciales(false)) {
        streams.err << "tovik-cli init: the new tables could not be copied into " << folder << "."
                    << Qt::endl;
        return ExitFailure;
    }
    // Both outcomes succeed; the message only tells whether the folder was prepared now or already
    // held databases.
    streams.out << (had ? "The database folder already holds databases: "
                        : "Prepared the database folder: ")
                << folder << Qt::endl;
    return ExitOk;
}

int runTables(const QStringList& arguments, Streams streams) {
    CommandLine command(QStringLiteral("tables"),
                        QStringLiteral("Lists the tables of the database folder."));
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    CliDatabase program(streams);
    // The table names are read before the data is opened, so an empty folder gives the hint to run
    // init rather than an opening failure.
    const QStringList tables = program.database().tableNames();
    if (tables.isEmpty()) {
        streams.err << "tovik-cli tables: there are no tables in " << Directorio_Bases_Datos()
                    << ". Run tovik-cli init first." << Qt::endl;
        return ExitFailure;
    }
    // Opening the main table asks for the program password when one is set.
    if (auto opened = program.open(); !opened)
        return report(streams, "tables", opened.failure());
    int code = ExitOk;
    // A negative width pads on the right (left-aligned columns); Rows takes width 8, padded on the
    // left so the numbers line up on the right.
    streams.out << QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg("Table", -12)
                       .arg("Format", -7)
                       .arg("User version", -13)
                       .arg("Encrypted", -10)
                       .arg("Rows", 8);
    for (const QString& table : tables) {
        // Attach comes first; when it fails, tableInfo is not called and the attach failure is
        // what gets reported.
        Result<engine::TableInfo> info = [&]() -> Result<engine::TableInfo> {
            if (auto attached = program.database().attach(table); !attached)
                return attached.failure();
            return program.session().tableInfo(table);
        }();
        if (!info) {
            streams.out
                << QStringLiteral("%1 cannot be read: %2\n").arg(table, -12).arg(info.message());
            // One unreadable table does not stop the listing; the exit code becomes the largest
            // code seen so far, and stays ExitOk when every table reads.
            code = std::max(code, exitCodeFor(info.failure()));
            continue;
        }
        streams.out << QStringLiteral("%1 %2 %3 %4 %5\n")
                           .arg(table, -12)
                           .arg(info->formatVersion, -7)
                           .arg(QStringLiteral("%1.%2").arg(info->userMajor).arg(info->userMinor),
                                -13)
                           .arg(info->encrypted ? QStringLiteral("yes") : QStringLiteral("no"), -10)
                           .arg(info->rows, 8);
    }
    // The rows are written without endl, so the stream is flushed once here.
    streams.out.flush();
    return code;
}

int runList(const QStringList& arguments, Streams streams) {
    CommandLine command(
        QStringLiteral("list"),
        QStringLiteral(
            "Lists the records, with their sites masked.\n"
            "\n"
            "Users and passwords show as eight asterisks whatever their length (an empty one\n"
            "stays empty).\n"
            "\n"
            "Text and CSV write stored control characters, bidirectional and zero-width\n"
            "characters as escapes: \\n, \\r, \\t, \\xHH (below U+0100), \\uHHHH, \\UHHHHHHHH,\n"
            "and a backslash as \\\\, so that a stored NUL (\\x00) and the typed text \"\\x00\"\n"
            "(\\\\x00) differ. In CSV a value that a spreadsheet would run as a formula (one\n"
            "beginning with = + - @, a tab or a carriage return) is preceded by an apostrophe.\n"
            "JSON keeps every value whole, with \\uHHHH escapes for the same characters."));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("Output format: text, csv or json."),
                                    QStringLiteral("FORMAT"), QStringLiteral("text"));
    command.addOption(format);
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    // The parser takes any text for --format; the value is checked here and anything else is a
    // usage error.
    const QString chosen = command.value(format);
    if (chosen != QLatin1String("text") && chosen != QLatin1String("csv") &&
        chosen != QLatin1String("json")) {
        streams.err << "tovik-cli list: --format must be text, csv or json, not \"" << chosen
                    << "\"." << Qt::endl;
        return ExitUsage;
    }

    CliDatabase program(streams);
    if (auto opened = program.open(); !opened)
        return report(streams, "list", opened.failure());
    engine::Query& query = program.module().QryPpal;
    // The two parts sort the records by name without regard to case.
    query.setSql(QStringList{QStringLiteral("select * from %1").arg(kBdPpal),
                             QStringLiteral("order by sNombre NOCASE")});
    if (auto opened = query.open(); !opened)
        return report(streams, "list", opened.failure());

    QList<Listed> records;
    // All rows are copied into records before any output, so the format branches below work on one
    // list.
    for (query.first(); !query.eof(); query.next()) {
        records.append(
            Listed{query.value(u"Id").toLongLong(), query.value(u"sNombre").toString(),
                   query.value(u"sGrupo").toString(),
                   query.text(u"mPasswords").split(QLatin1Char('\r'), Qt::SkipEmptyParts)});
        // The loop leaves once the row at index recordCount() - 1 has been appended, whatever
        // eof() would say after next().
        if (query.recNo() == query.recordCount() - 1)
            break;
    }

    if (chosen == QLatin1String("json")) {
        QJsonArray array;
        for (const Listed& r : records)
            array.append(QJsonObject{{"id", r.id},
                                     {"name", r.name},
                                     {"group", r.group},
                                     {"sites", QJsonArray::fromStringList(r.sites)}});
        // Escaping runs on the serialised document, so it only touches characters that
        // QJsonDocument left unescaped.
        streams.out << jsonWithEscapes(QJsonDocument(array).toJson(QJsonDocument::Indented));
    } else if (chosen == QLatin1String("csv")) {
        // Escaped like the text listing, so a row is always one line.
        streams.out << "Id,Name,Group,Sites\n";
        // The sites share one field, joined with " | ", so each record has exactly four columns.
        for (const Listed& r : records)
            streams.out << r.id << ',' << csvField(r.name) << ',' << csvField(r.group) << ','
                        << csvField(r.sites.join(QStringLiteral(" | "))) << '\n';
    } else {
        // Stored text reaches the terminal with its control characters escaped.
        for (const Listed& r : records)
            streams.out << QStringLiteral("%1  %2  [%3]  %4\n")
                               .arg(r.id, 6)
                               .arg(visibleText(r.name), -30)
                               .arg(visibleText(r.group))
                               .arg(visibleText(r.sites.join(QStringLiteral(" | "))));
    }
    streams.out.flush();
    return ExitOk;
}

} // namespace tovik::cli
