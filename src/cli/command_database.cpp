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

QString csvField(QString text) {
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    }
    return text;
}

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
    const QString folder = Directorio_Bases_Datos();
    if (!makePrivateFolder(Directorio_Datos_Programa())) {
        streams.err << "tovik-cli init: the folder " << Directorio_Datos_Programa()
                    << " cannot be created." << Qt::endl;
        return ExitFailure;
    }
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
    streams.out << QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg("Table", -12)
                       .arg("Format", -7)
                       .arg("User version", -13)
                       .arg("Encrypted", -10)
                       .arg("Rows", 8);
    for (const QString& table : tables) {
        Result<engine::TableInfo> info = [&]() -> Result<engine::TableInfo> {
            if (auto attached = program.database().attach(table); !attached)
                return attached.failure();
            return program.session().tableInfo(table);
        }();
        if (!info) {
            streams.out
                << QStringLiteral("%1 cannot be read: %2\n").arg(table, -12).arg(info.message());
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
    streams.out.flush();
    return code;
}

int runList(const QStringList& arguments, Streams streams) {
    CommandLine command(QStringLiteral("list"),
                        QStringLiteral("Lists the records, with their sites masked."));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("Output format: text, csv or json."),
                                    QStringLiteral("FORMAT"), QStringLiteral("text"));
    command.addOption(format);
    if (auto stop = command.parse(arguments, streams))
        return *stop;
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
    query.setSql(QStringList{QStringLiteral("select * from %1").arg(kBdPpal),
                             QStringLiteral("order by sNombre NOCASE")});
    if (auto opened = query.open(); !opened)
        return report(streams, "list", opened.failure());

    QList<Listed> records;
    for (query.first(); !query.eof(); query.next()) {
        records.append(
            Listed{query.value(u"Id").toLongLong(), query.value(u"sNombre").toString(),
                   query.value(u"sGrupo").toString(),
                   query.text(u"mPasswords").split(QLatin1Char('\r'), Qt::SkipEmptyParts)});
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
        streams.out << QJsonDocument(array).toJson(QJsonDocument::Indented);
    } else if (chosen == QLatin1String("csv")) {
        streams.out << "Id,Name,Group,Sites\n";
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
