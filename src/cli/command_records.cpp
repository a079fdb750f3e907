#include "cli/command_records.h"

#include "cli/cli_database.h"
#include "data/catalogue.h"
#include "data/record_lifecycle.h"
#include "engine/engine_codes.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "security/site_list.h"
#include "util/record_questions.h"

#include <QCommandLineParser>

namespace tovik::cli {

namespace {

const QCommandLineOption kId(QStringLiteral("id"), QStringLiteral("The record's Id."),
                             QStringLiteral("N"));
const QCommandLineOption kName(QStringLiteral("name"), QStringLiteral("The record's name."),
                               QStringLiteral("NAME"));
const QCommandLineOption kGroup(QStringLiteral("group"), QStringLiteral("The name of its group."),
                                QStringLiteral("G"));
const QCommandLineOption kNotes(QStringLiteral("notes"), QStringLiteral("Its notes."),
                                QStringLiteral("TEXT"));
const QCommandLineOption kSite(QStringLiteral("site"),
                               QStringLiteral("A site: \"name|address|user|password1|password2\" "
                                              "(repeat for several; replaces the list)."),
                               QStringLiteral("SITE"));

struct Command {
    QString name;
    QCommandLineParser parser;
};

// Parses the command's options; an exit code when the command must stop here.
std::optional<int> parse(Command& command, const QStringList& arguments, Streams streams,
                         const QString& description, int maxPositional) {
    command.parser.setApplicationDescription(description);
    command.parser.addHelpOption();
    if (!command.parser.parse(arguments)) {
        streams.err << "tovik-cli " << command.name << ": " << command.parser.errorText()
                    << Qt::endl;
        return ExitUsage;
    }
    if (command.parser.isSet(QStringLiteral("help"))) {
        streams.out << command.parser.helpText().replace(arguments.first(),
                                                         "tovik-cli " + command.name);
        return ExitOk;
    }
    if (command.parser.positionalArguments().size() > maxPositional) {
        streams.err << "tovik-cli " << command.name << ": unexpected argument \""
                    << command.parser.positionalArguments().last() << "\"." << Qt::endl;
        return ExitUsage;
    }
    return std::nullopt;
}

// Moves the twin to the record named by the argument or by --id.
Result<void> findRecord(engine::DataSet& records, const QCommandLineParser& parser) {
    if (parser.isSet(kId)) {
        bool ok = false;
        const qint64 id = parser.value(kId).toLongLong(&ok);
        if (!ok || !records.locate(QStringLiteral("Id"), {id}))
            return fail(QStringLiteral("There is no record with the Id %1.").arg(parser.value(kId)),
                        engine::kRecordNotFound);
        return {};
    }
    const QString name = parser.positionalArguments().value(0);
    if (name.isEmpty())
        return fail(QStringLiteral("Name the record, or give its --id."));
    int found = -1;
    int count = 0;
    const int field = records.fieldIndex(u"sNombre");
    for (int row = 0; row < records.recordCount(); ++row) {
        if (records.valueAt(row, field).toString().compare(name, Qt::CaseInsensitive) == 0) {
            found = row;
            ++count;
        }
    }
    if (count == 0)
        return fail(QStringLiteral("No record is named \"%1\".").arg(name),
                    engine::kRecordNotFound);
    if (count > 1)
        return fail(QStringLiteral("%1 records are named \"%2\"; give the --id of one.")
                        .arg(count)
                        .arg(name));
    records.moveTo(found);
    return {};
}

Result<QVariant> groupId(TFormModuloDatos& module, const QString& name) {
    engine::Table& groups = module.aux->TblGrupos;
    if (auto opened = groups.open(); !opened)
        return opened.failure();
    if (!groups.locate(QStringLiteral("sNombre"), {name}, {true, false}))
        return fail(QStringLiteral("There is no group named \"%1\".").arg(name));
    return groups.value(u"Id");
}

QString groupName(TFormModuloDatos& module, const QVariant& id) {
    engine::Table& groups = module.aux->TblGrupos;
    if (id.isNull() || !groups.open() || !groups.locate(QStringLiteral("Id"), {id}))
        return {};
    return groups.value(u"sNombre").toString();
}

Result<QString> siteList(const QStringList& sites) {
    QList<QStringList> entries;
    for (const QString& site : sites) {
        QStringList values = site.split(QLatin1Char('|'));
        if (values.size() > kValoresPorSitio)
            return fail(QStringLiteral("A site has at most five values separated by \"|\": %1")
                            .arg(values.first()));
        while (values.size() < kValoresPorSitio)
            values.append(QString());
        entries.append(values);
    }
    return Texto_Sitios(entries);
}

// Writes the options given on the command line into the record being edited or added.
Result<void> applyOptions(TFormModuloDatos& module, engine::DataSet& records,
                          const QCommandLineParser& parser) {
    if (parser.isSet(kName)) {
        if (parser.value(kName).trimmed().isEmpty())
            return fail(QStringLiteral("The name cannot be empty."));
        if (auto set = records.setValue(u"sNombre", parser.value(kName)); !set)
            return set;
    }
    if (parser.isSet(kGroup)) {
        Result<QVariant> id = groupId(module, parser.value(kGroup));
        if (!id)
            return id.failure();
        if (auto set = records.setValue(u"pGrupo", *id); !set)
            return set;
    }
    if (parser.isSet(kNotes)) {
        if (auto set = records.setValue(u"mNotas", parser.value(kNotes)); !set)
            return set;
    }
    if (parser.isSet(kSite)) {
        Result<QString> sites = siteList(parser.values(kSite));
        if (!sites)
            return sites.failure();
        if (auto set = records.setValue(u"mPasswords", *sites); !set)
            return set;
    }
    return {};
}

// Opens the database and the twin on every record.
Result<void> openRecords(CliDatabase& program) {
    if (auto opened = program.open(); !opened)
        return opened;
    engine::Query& twin = program.module().QryPpalVivo;
    twin.setSql(QStringLiteral("select * from %1").arg(kBdPpal));
    return twin.open();
}

} // namespace

int runShow(const QStringList& arguments, Streams streams) {
    Command command{"show", {}};
    const QCommandLineOption reveal(QStringLiteral("reveal"),
                                    QStringLiteral("Show the users and passwords in clear (asks "
                                                   "for the program password when one is set)."));
    command.parser.addOptions({kId, reveal});
    command.parser.addPositionalArgument("NAME", "The record's name.");
    if (auto stop = parse(command, arguments, streams, "Shows one record.", 1))
        return *stop;
    CliDatabase program(streams);
    if (auto opened = openRecords(program); !opened)
        return report(streams, "show", opened.failure());
    engine::DataSet& records = program.module().QryPpalVivo;
    if (auto found = findRecord(records, command.parser); !found)
        return report(streams, "show", found.failure());

    const bool clear = command.parser.isSet(reveal);
    if (clear && Hay_Password_Programa() &&
        !Comprobar_Password(QStringLiteral("Access to confidential fields")))
        return report(streams, "show",
                      Failure{QStringLiteral("The program password is needed to reveal the "
                                             "sites."),
                              engine::kWrongPassword});
    QTextStream& out = streams.out;
    out << "Id:         " << records.value(u"Id").toLongLong() << '\n'
        << "Name:       " << records.value(u"sNombre").toString() << '\n'
        << "Group:      " << groupName(program.module(), records.value(u"pGrupo")) << '\n'
        << "Created:    " << records.value(u"FechaCreacion").toDateTime().toString(Qt::ISODate)
        << " by " << records.value(u"sCreadoPor").toString() << '\n'
        << "Updated:    " << records.value(u"FechaModif").toDateTime().toString(Qt::ISODate)
        << " by " << records.value(u"sModificadoPor").toString() << '\n';
    const QString stored = records.value(u"mPasswords").toString();
    out << "Sites:\n";
    if (clear) {
        for (const QStringList& entry : Entradas_Sitios(stored))
            out << "  " << entry.join(QStringLiteral(" | ")) << '\n';
    } else {
        for (const QString& line :
             Texto_Passwords_Visible(stored).split(QLatin1Char('\r'), Qt::SkipEmptyParts))
            out << "  " << line << '\n';
    }
    QString notes = records.value(u"mNotas").toString();
    notes.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out << "Notes:\n" << notes << Qt::endl;
    return ExitOk;
}

int runAdd(const QStringList& arguments, Streams streams) {
    Command command{"add", {}};
    command.parser.addOptions({kName, kGroup, kNotes, kSite});
    if (auto stop = parse(command, arguments, streams, "Adds a record.", 0))
        return *stop;
    if (command.parser.value(kName).trimmed().isEmpty()) {
        streams.err << "tovik-cli add: --name is required." << Qt::endl;
        return ExitUsage;
    }
    CliDatabase program(streams);
    if (auto opened = openRecords(program); !opened)
        return report(streams, "add", opened.failure());
    engine::DataSet& records = program.module().QryPpalVivo;
    if (auto inserted = records.append(); !inserted)
        return report(streams, "add", inserted.failure());
    if (auto applied = applyOptions(program.module(), records, command.parser); !applied) {
        records.cancel();
        return report(streams, "add", applied.failure());
    }
    if (auto posted = records.post(); !posted) {
        records.cancel();
        return report(streams, "add", posted.failure());
    }
    streams.out << "Added record " << records.lastInsertId() << "." << Qt::endl;
    return ExitOk;
}

int runEdit(const QStringList& arguments, Streams streams) {
    Command command{"edit", {}};
    command.parser.addOptions({kId, kName, kGroup, kNotes, kSite});
    command.parser.addPositionalArgument("NAME", "The record's name.");
    if (auto stop = parse(command, arguments, streams, "Changes a record.", 1))
        return *stop;
    CliDatabase program(streams);
    if (auto opened = openRecords(program); !opened)
        return report(streams, "edit", opened.failure());
    engine::DataSet& records = program.module().QryPpalVivo;
    if (auto found = findRecord(records, command.parser); !found)
        return report(streams, "edit", found.failure());
    if (command.parser.isSet(kSite) && Hay_Password_Programa() && !Acceso_Campos_Confidenciales())
        return report(streams, "edit",
                      Failure{QStringLiteral("The program password is needed to change the "
                                             "sites."),
                              engine::kWrongPassword});
    if (auto editing = records.edit(); !editing)
        return report(streams, "edit", editing.failure());
    if (auto applied = applyOptions(program.module(), records, command.parser); !applied) {
        records.cancel();
        return report(streams, "edit", applied.failure());
    }
    if (auto posted = records.post(); !posted) {
        records.cancel();
        return report(streams, "edit", posted.failure());
    }
    streams.out << "Changed record " << records.value(u"Id").toLongLong() << "." << Qt::endl;
    return ExitOk;
}

int runDelete(const QStringList& arguments, Streams streams) {
    Command command{"delete", {}};
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Do not ask."));
    command.parser.addOptions({kId, yes});
    command.parser.addPositionalArgument("NAME", "The record's name.");
    if (auto stop = parse(command, arguments, streams, "Deletes a record.", 1))
        return *stop;
    CliDatabase program(streams);
    if (auto opened = openRecords(program); !opened)
        return report(streams, "delete", opened.failure());
    engine::DataSet& records = program.module().QryPpalVivo;
    if (auto found = findRecord(records, command.parser); !found)
        return report(streams, "delete", found.failure());
    const QString name = records.value(u"sNombre").toString();
    if (!command.parser.isSet(yes) && !Confirmar_Borrar_Registro(name)) {
        streams.err << "tovik-cli delete: nothing was deleted." << Qt::endl;
        return ExitFailure;
    }
    const qint64 id = records.value(u"Id").toLongLong();
    if (auto removed = records.remove(); !removed)
        return report(streams, "delete", removed.failure());
    Borrar_Blobs(program.module(), FuncionPpal, id);
    streams.out << "Deleted record " << id << " (" << name << ")." << Qt::endl;
    return ExitOk;
}

} // namespace tovik::cli
