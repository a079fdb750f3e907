/*
 * Implements show, add, edit and delete over the main table. Each opens the data and the query
 * QryPpalVivo on every row through openRecords. show, edit and delete then use findRecord to place
 * the query on one record, by --id or by a case-insensitive name. add and edit check --name,
 * --group, --notes and --site before anything is opened, and read the site passwords only after
 * the program password (readSitePasswords). They then append or edit the row, write the values in
 * applyOptions and post it, cancelling on any failure. Site values live in a SitesInput, which
 * wipes them when it goes.
 */
#include "cli/command_records.h"

#include "cli/cli_database.h"
#include "cli/command_line.h"
#include "cli/input_checks.h"
#include "data/catalogue.h"
#include "data/record_lifecycle.h"
#include "engine/engine_codes.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "security/site_list.h"
#include "util/record_questions.h"
#include "util/secure_memory.h"

#include <array>
#include <unistd.h>

namespace tovik::cli {

namespace {

// The parts of a site that an argument may carry: name, address, user.
constexpr int kSiteArgumentParts = 3;

// The option objects are built once at namespace scope; each command adds the ones it takes.
const QCommandLineOption kId(QStringLiteral("id"), QStringLiteral("The record's Id."),
                             QStringLiteral("N"));
const QCommandLineOption kName(QStringLiteral("name"), QStringLiteral("The record's name."),
                               QStringLiteral("NAME"));
const QCommandLineOption kGroup(QStringLiteral("group"), QStringLiteral("The name of its group."),
                                QStringLiteral("G"));
const QCommandLineOption kNotes(QStringLiteral("notes"), QStringLiteral("Its notes."),
                                QStringLiteral("TEXT"));
const QCommandLineOption kSite(
    QStringLiteral("site"),
    QStringLiteral("A site: \"name|address|user\" (repeat for several; replaces the list). Its "
                   "two passwords are asked for, never taken from here."),
    QStringLiteral("SITE"));
const QCommandLineOption
    kSitesStdin(QStringLiteral("sites-stdin"),
                QStringLiteral("Read the sites from standard input instead, one a line: "
                               "\"name|address|user|password1|password2\" (replaces the list)."));

// How the passwords of the sites are given, in the help of add and edit.
const char* const kSitePasswordsHelp =
    "\n\n"
    "The passwords of a site are never taken from an argument. For each --site in\n"
    "order, password 1 then password 2 are asked at the terminal without echo (an\n"
    "empty answer leaves one empty); with the global --password-stdin they are read\n"
    "from standard input, one a line, after the program password when one is set.\n"
    "With --sites-stdin every site comes whole from standard input, one a line,\n"
    "until the end of input.";

// Every value is wiped in place before the list is cleared, so no copy of a site remains in these
// strings.
void wipeAll(QList<QStringList>& entries) {
    for (QStringList& values : entries) {
        for (QString& value : values)
            wipe(value);
    }
    entries.clear();
}

// What each value of a site is called in a message, in the stored order.
const std::array<const char*, kValuesPerSite> kSiteValueNames = {
    "the name", "the address", "the user", "password 1", "password 2"};

// Every refusal ends with "; nothing changed." and carries kRefusedInput as its code.
Failure refused(const QString& text) {
    return Failure{text + QStringLiteral("; nothing changed."), kRefusedInput};
}

// The size of a field of the main table, as the catalogue defines it.
int mainFieldSize(QStringView field) {
    // Looks the field up by name in the catalogue schema of kBdPpal; a field not found gives 0.
    for (const engine::FieldDef& def : programTableSchema(kBdPpal).fields) {
        if (def.name == field)
            return def.size;
    }
    return 0;
}

// Text of an argument or of a line, as it would be stored: refused when it is not what was
// typed (not UTF-8) or when the field cannot keep it whole.
Result<void> checkText(const QString& value, bool undecodable, const QString& what, TextRule rule) {
    // Undecodable input is tested first, so text that was not UTF-8 is reported as such rather
    // than by what textProblem would find in the decoded text.
    if (undecodable)
        return refused(QStringLiteral("%1 is not valid UTF-8").arg(what));
    if (const std::optional<QString> problem = textProblem(value, rule))
        return refused(QStringLiteral("%1 %2").arg(what, *problem));
    return {};
}

// How a site is named in a message: its name when it has a printable one, else its number.
QString siteLabel(const QStringList& values, qsizetype index) {
    // For example, a second site (index 1) named "   ", or named with text that textProblem
    // rejects, is labelled "2"; a usable name is shown through visibleText.
    const QString name = values.value(0);
    if (name.trimmed().isEmpty() || textProblem(name, {kMaxSiteValueLength, false}))
        return QString::number(index + 1);
    return visibleText(name);
}

// Checks the values of one site, from its name on (first value at index `from`).
Result<void> checkSiteValues(const QStringList& values, qsizetype site, qsizetype from = 0) {
    const QString label = siteLabel(values, site);
    // Stops at the values present or at kValuesPerSite, whichever comes first. With from set to
    // kSiteArgumentParts, only indices 3 and 4, password 1 and password 2 in kSiteValueNames, are
    // checked.
    for (qsizetype i = from; i < values.size() && i < kValuesPerSite; ++i) {
        const QString what = QStringLiteral("%1 of site %2")
                                 .arg(QLatin1String(kSiteValueNames.at(std::size_t(i))), label);
        if (auto checked = checkText(values.at(i), false, what, {kMaxSiteValueLength, false});
            !checked)
            return checked;
    }
    return {};
}

// A line read from standard input or typed at the terminal, as text; refused when its bytes are
// not UTF-8.
Result<QString> decodeLine(const SecretBytes& line, const QString& what) {
    // The bytes are validated before decoding, because QString::fromUtf8 would replace bad
    // sequences instead of failing.
    if (!isValidUtf8(line.view()))
        return refused(QStringLiteral("%1 is not valid UTF-8").arg(what));
    return QString::fromUtf8(line.data(), line.size());
}

// The description of add and edit: what they do, how the passwords are given, what is refused.
QString recordCommandHelp(const char* action) {
    // The length in the help comes from the catalogue's sNombre size, so help and checks share one
    // source.
    return QLatin1String(action) + QLatin1String(kSitePasswordsHelp) +
           QStringLiteral("\n\nNothing is cut or mended: a name longer than %1 characters, a value "
                          "of a\nsite longer than %2 or holding a line break, or text that is not "
                          "UTF-8\nis refused, and nothing is changed.")
               .arg(mainFieldSize(u"sNombre"))
               .arg(kMaxSiteValueLength);
}

// Moves the twin to the record named by the argument or by --id.
Result<void> findRecord(engine::DataSet& records, const QCommandLineParser& parser) {
    // --id wins over a name argument. Text that is not a number gets the same not-found message as
    // a missing Id, for example "There is no record with the Id abc.".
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
    // Every row is scanned so that duplicates can be counted. Two records named "Mail" and "mail"
    // with the argument "mail" give "2 records are named "mail"; give the --id of one."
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
    // This is reached only when exactly one row matched, so found is that row.
    records.moveTo(found);
    return {};
}

// Returns the Id of the group found by name in TblGrupos; a failure to open the table or an
// unknown name is a failure.
Result<QVariant> groupId(TFormModuloDatos& module, const QString& name) {
    engine::Table& groups = module.aux->TblGrupos;
    if (auto opened = groups.open(); !opened)
        return opened.failure();
    if (!groups.locate(QStringLiteral("sNombre"), {name}, {true, false}))
        return fail(QStringLiteral("There is no group named \"%1\".").arg(name));
    return groups.value(u"Id");
}

// Gives an empty string when the id is null, the table does not open or no group has that Id, so
// show prints an empty group.
QString groupName(TFormModuloDatos& module, const QVariant& id) {
    engine::Table& groups = module.aux->TblGrupos;
    if (id.isNull() || !groups.open() || !groups.locate(QStringLiteral("Id"), {id}))
        return {};
    return groups.value(u"sNombre").toString();
}

// The sites a command was given: none, or the list that replaces the record's list.
class SitesInput {
public:
    // Copying is deleted so that the destructor's wipe runs once, on the only copy.
    SitesInput() = default;
    ~SitesInput() { wipeAll(entries); }
    SitesInput(const SitesInput&) = delete;
    SitesInput& operator=(const SitesInput&) = delete;

    // given tells "no site option" from "an empty list". With --sites-stdin and no lines, it is
    // true with no entries, and the record's list is replaced by an empty one.
    bool given = false;
    QList<QStringList> entries;
};

// Checks --site and --sites-stdin before anything is opened: a password in an argument is
// refused. An exit code when the command must stop here.
std::optional<int> checkSites(const CommandLine& command, Streams streams, SitesInput& sites) {
    // Runs before the data is opened, so a wrongly given site never costs a password prompt.
    const QStringList arguments = command.values(kSite);
    if (!arguments.isEmpty() && command.isSet(kSitesStdin))
        return command.usageError(streams, QStringLiteral("give the sites with --site or with "
                                                          "--sites-stdin, not both."));
    for (const QString& site : arguments) {
        // Three parts at most. "a|b|c|d" is refused as a password in an argument; fewer, such as
        // "mail", are allowed and padded later.
        const QStringList values = site.split(QLatin1Char('|'));
        if (values.size() > kSiteArgumentParts)
            return command.usageError(
                streams, QStringLiteral("--site takes \"name|address|user\" only: a password is "
                                        "never taken from an argument; type it when asked, or "
                                        "give it with --password-stdin or --sites-stdin."));
        // The index is the site's position among those given, used in labels as index + 1.
        const qsizetype index = sites.entries.size();
        Result<void> checked =
            fromUndecodableArgument(site, streams.undecodable)
                ? Result<void>(refused(QStringLiteral("site %1 is not valid UTF-8").arg(index + 1)))
                : checkSiteValues(values, index);
        if (!checked)
            return report(streams, command.command(), checked.failure());
        sites.entries.append(values);
    }
    sites.given = !arguments.isEmpty() || command.isSet(kSitesStdin);
    return std::nullopt;
}

// Checks --name, --group and --notes before anything is opened. An exit code when the command
// must stop here.
std::optional<int> checkFields(const CommandLine& command, Streams streams) {
    // One checked option, its name in messages and its text rule.
    struct Checked {
        const QCommandLineOption& option;
        const char* what;
        TextRule rule;
    };
    // The group gets a default TextRule; notes get {0, true}, their line breaks being allowed as a
    // memo's.
    const Checked fields[] = {
        {kName, "the name", {mainFieldSize(u"sNombre"), true}},
        {kGroup, "the group", {}},
        {kNotes, "the text of the notes", {0, true}}, // a memo: line breaks are its own
    };
    for (const Checked& field : fields) {
        if (!command.isSet(field.option))
            continue;
        const QString value = command.value(field.option);
        // The undecodable test looks at the value as the parser gave it, against the streams'
        // record of arguments that were not UTF-8.
        if (auto checked = checkText(value, fromUndecodableArgument(value, streams.undecodable),
                                     QLatin1String(field.what), field.rule);
            !checked)
            return report(streams, command.command(), checked.failure());
    }
    return std::nullopt;
}

// Password 1 and 2 of every site given with --site, asked in order: at the terminal, or one a
// line from standard input.
Result<void> askSitePasswords(QList<QStringList>& entries, bool fromStdin) {
    // Each site from --site gets exactly two more values, password 1 then password 2, asked in
    // site order.
    PasswordEntry& entry = Service<PasswordEntry>::get();
    for (qsizetype site = 0; site < entries.size(); ++site) {
        QStringList& values = entries[site];
        // Missing address and user become empty strings, so the passwords land at indices 3 and 4.
        while (values.size() < kSiteArgumentParts)
            values.append(QString());
        const QString label = siteLabel(values, site);
        for (int which = 1; which <= 2; ++which) {
            const std::optional<SecretBytes> typed =
                entry.ask(QStringLiteral("Password %1 of site %2").arg(which).arg(label));
            // A missing answer means different things by source: the end of standard input with
            // --password-stdin, or no terminal to ask at.
            if (!typed)
                return fail(fromStdin ? QStringLiteral("standard input ended before password %1 "
                                                       "of site %2; nothing changed.")
                                            .arg(which)
                                            .arg(label)
                                      : QStringLiteral("there is no terminal to ask password %1 "
                                                       "of site %2 at; give the passwords with "
                                                       "--password-stdin.")
                                            .arg(which)
                                            .arg(label));
            // The site list keeps it as text in the record; only the typed copy is secret.
            Result<QString> text =
                decodeLine(*typed, QStringLiteral("password %1 of site %2").arg(which).arg(label));
            if (!text)
                return text.failure();
            values.append(std::move(text.value()));
        }
        // Only the new password values are checked; the name, address and user were checked in
        // checkSites.
        if (auto checked = checkSiteValues(values, site, kSiteArgumentParts); !checked)
            return checked;
    }
    return {};
}

// Whole sites from standard input, one a line, until the end of input; blank lines are skipped.
Result<void> readSitesFromStdin(QList<QStringList>& entries) {
    int number = 0;
    // Reads until readInputLine gives no line; number counts every line, blank ones included, so
    // messages name the real line.
    while (const std::optional<SecretBytes> bytes = readInputLine(STDIN_FILENO)) {
        ++number;
        Result<QString> line =
            decodeLine(*bytes, QStringLiteral("line %1 of standard input").arg(number));
        if (!line)
            return line.failure();
        // The line is split before its text is wiped; values still hold the parts and are wiped
        // later with the entries.
        QStringList values = line->split(QLatin1Char('|'));
        const bool blank = line->trimmed().isEmpty();
        wipe(*line);
        if (blank)
            continue;
        // The values of a line with too many parts are wiped here, because they are never added to
        // the entries.
        if (values.size() > kValuesPerSite) {
            for (QString& value : values)
                wipe(value);
            return fail(QStringLiteral("line %1 of standard input has more than five values "
                                       "separated by \"|\"; nothing changed.")
                            .arg(number));
        }
        // A short line such as "bank|site|me" is padded with two empty passwords.
        while (values.size() < kValuesPerSite)
            values.append(QString());
        // The site is appended before it is checked, so a refused line is still wiped by
        // SitesInput.
        entries.append(values);
        if (auto checked = checkSiteValues(values, entries.size() - 1); !checked)
            return checked;
    }
    return {};
}

// Completes the sites with their passwords, read after the program password that opened the
// data.
Result<void> readSitePasswords(const CommandLine& command, Streams streams, SitesInput& sites) {
    // Without --site or --sites-stdin nothing is read and the record's sites stay as they are.
    if (!sites.given)
        return {};
    if (command.isSet(kSitesStdin))
        return readSitesFromStdin(sites.entries);
    return askSitePasswords(sites.entries, streams.passwordFromStdin);
}

// Writes the options given on the command line into the record being edited or added.
Result<void> applyOptions(TFormModuloDatos& module, engine::DataSet& records,
                          const CommandLine& command, const SitesInput& sites) {
    // An option set to blank text is refused; an option not given leaves the field unchanged.
    if (command.isSet(kName)) {
        if (command.value(kName).trimmed().isEmpty())
            return fail(QStringLiteral("The name cannot be empty."));
        if (auto set = records.setValue(u"sNombre", command.value(kName)); !set)
            return set;
    }
    if (command.isSet(kGroup)) {
        // The group is stored by its Id in pGrupo, looked up by name.
        Result<QVariant> id = groupId(module, command.value(kGroup));
        if (!id)
            return id.failure();
        if (auto set = records.setValue(u"pGrupo", *id); !set)
            return set;
    }
    if (command.isSet(kNotes)) {
        if (auto set = records.setValue(u"mNotas", command.value(kNotes)); !set)
            return set;
    }
    // siteListText builds the stored text; the local copy is wiped whether or not setValue
    // succeeds.
    if (sites.given) {
        QString stored = siteListText(sites.entries);
        const Result<void> set = records.setValue(u"mPasswords", stored);
        wipe(stored);
        if (!set)
            return set;
    }
    return {};
}

// Opens the database and the twin on every record.
Result<void> openRecords(CliDatabase& program) {
    if (auto opened = program.open(); !opened)
        return opened;
    // The query is opened over every row of the main table; findRecord and append both work on it.
    engine::Query& twin = program.module().QryPpalVivo;
    twin.setSql(QStringLiteral("select * from %1").arg(kBdPpal));
    return twin.open();
}

} // namespace

int runShow(const QStringList& arguments, Streams streams) {
    CommandLine command(QStringLiteral("show"), QStringLiteral("Shows one record."));
    const QCommandLineOption reveal(QStringLiteral("reveal"),
                                    QStringLiteral("Show the users and passwords in clear (asks "
                                                   "for the program password when one is set)."));
    command.addOptions({kId, reveal});
    command.addArgument(QStringLiteral("NAME"), QStringLiteral("The record's name."));
    // The name is optional because --id can name the record instead; findRecord refuses when
    // neither is given.
    command.takeArguments(0, 1);
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    CliDatabase program(streams);
    if (auto opened = openRecords(program); !opened)
        return report(streams, "show", opened.failure());
    engine::DataSet& records = program.module().QryPpalVivo;
    if (auto found = findRecord(records, command.parser()); !found)
        return report(streams, "show", found.failure());

    // The password that opened the data counts as the last access to the confidential fields.
    const bool clear = command.isSet(reveal);
    // Revealing needs access to the confidential fields when a program password is set; otherwise
    // show stops with the wrong-password code.
    if (clear && Hay_Password_Programa() && !Acceso_Campos_Confidenciales())
        return report(streams, "show",
                      Failure{QStringLiteral("The program password is needed to reveal the "
                                             "sites."),
                              engine::kWrongPassword});
    // Stored text reaches the terminal with its control characters escaped.
    const auto shown = [&records](QStringView field) {
        return visibleText(records.value(field).toString());
    };
    QTextStream& out = streams.out;
    out << "Id:         " << records.value(u"Id").toLongLong() << '\n'
        << "Name:       " << shown(u"sNombre") << '\n'
        << "Group:      " << visibleText(groupName(program.module(), records.value(u"pGrupo")))
        << '\n'
        << "Created:    " << records.value(u"FechaCreacion").toDateTime().toString(Qt::ISODate)
        << " by " << shown(u"sCreadoPor") << '\n'
        << "Updated:    " << records.value(u"FechaModif").toDateTime().toString(Qt::ISODate)
        << " by " << shown(u"sModificadoPor") << '\n';
    const QString stored = records.value(u"mPasswords").toString();
    out << "Sites:\n";
    // With --reveal the parsed site entries are shown whole; without it, the masked text from
    // Texto_Passwords_Visible is split on '\r'.
    if (clear) {
        for (const QStringList& entry : siteEntries(stored))
            out << "  " << visibleText(entry.join(QStringLiteral(" | "))) << '\n';
    } else {
        for (const QString& line :
             Texto_Passwords_Visible(stored).split(QLatin1Char('\r'), Qt::SkipEmptyParts))
            out << "  " << visibleText(line) << '\n';
    }
    // Stored line breaks are '\r'; turning them into '\n' before visibleText(notes, true) keeps
    // them as lines.
    QString notes = records.value(u"mNotas").toString();
    notes.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A memo: its lines stay lines.
    notes = visibleText(notes, true);
    out << "Notes:\n" << notes << Qt::endl;
    return ExitOk;
}

int runAdd(const QStringList& arguments, Streams streams) {
    CommandLine command(QStringLiteral("add"), recordCommandHelp("Adds a record."));
    command.addOptions({kName, kGroup, kNotes, kSite, kSitesStdin});
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    // Sites and fields are checked before the data is opened, so wrong input ends the command
    // without a password prompt.
    SitesInput sites;
    if (auto stop = checkSites(command, streams, sites))
        return *stop;
    if (auto stop = checkFields(command, streams))
        return *stop;
    // A missing --name reads as empty, so this covers both an absent and a blank name.
    if (command.value(kName).trimmed().isEmpty())
        return command.usageError(streams, QStringLiteral("--name is required."));
    CliDatabase program(streams);
    if (auto opened = openRecords(program); !opened)
        return report(streams, "add", opened.failure());
    // Site passwords are read after the program password, which matches the order of lines on
    // standard input.
    if (auto read = readSitePasswords(command, streams, sites); !read)
        return report(streams, "add", read.failure());
    engine::DataSet& records = program.module().QryPpalVivo;
    // Any failure after append cancels the new row, so no partial record is posted.
    if (auto inserted = records.append(); !inserted)
        return report(streams, "add", inserted.failure());
    if (auto applied = applyOptions(program.module(), records, command, sites); !applied) {
        records.cancel();
        return report(streams, "add", applied.failure());
    }
    if (auto posted = records.post(); !posted) {
        records.cancel();
        return report(streams, "add", posted.failure());
    }
    // The Id reported is the one lastInsertId gives after the post.
    streams.out << "Added record " << records.lastInsertId() << "." << Qt::endl;
    return ExitOk;
}

int runEdit(const QStringList& arguments, Streams streams) {
    CommandLine command(QStringLiteral("edit"), recordCommandHelp("Changes a record."));
    command.addOptions({kId, kName, kGroup, kNotes, kSite, kSitesStdin});
    command.addArgument(QStringLiteral("NAME"), QStringLiteral("The record's name."));
    command.takeArguments(0, 1);
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    SitesInput sites;
    if (auto stop = checkSites(command, streams, sites))
        return *stop;
    if (auto stop = checkFields(command, streams))
        return *stop;
    CliDatabase program(streams);
    if (auto opened = openRecords(program); !opened)
        return report(streams, "edit", opened.failure());
    engine::DataSet& records = program.module().QryPpalVivo;
    if (auto found = findRecord(records, command.parser()); !found)
        return report(streams, "edit", found.failure());
    // Access is checked before the site passwords are read, so a refused edit asks nothing more.
    if (sites.given && Hay_Password_Programa() && !Acceso_Campos_Confidenciales())
        return report(streams, "edit",
                      Failure{QStringLiteral("The program password is needed to change the "
                                             "sites."),
                              engine::kWrongPassword});
    if (auto read = readSitePasswords(command, streams, sites); !read)
        return report(streams, "edit", read.failure());
    // Edit mode starts only after every input has been read; a failure after it cancels the
    // changes.
    if (auto editing = records.edit(); !editing)
        return report(streams, "edit", editing.failure());
    if (auto applied = applyOptions(program.module(), records, command, sites); !applied) {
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
    CommandLine command(QStringLiteral("delete"), QStringLiteral("Deletes a record."));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Do not ask."));
    command.addOptions({kId, yes});
    command.addArgument(QStringLiteral("NAME"), QStringLiteral("The record's name."));
    command.takeArguments(0, 1);
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    CliDatabase program(streams);
    if (auto opened = openRecords(program); !opened)
        return report(streams, "delete", opened.failure());
    engine::DataSet& records = program.module().QryPpalVivo;
    if (auto found = findRecord(records, command.parser()); !found)
        return report(streams, "delete", found.failure());
    // The name and Id are taken before remove, while the query is still on the record.
    const QString name = records.value(u"sNombre").toString();
    // Without --yes the deletion must be confirmed; a refusal is a failure exit with nothing
    // deleted.
    if (!command.isSet(yes) && !Confirmar_Borrar_Registro(visibleText(name))) {
        streams.err << "tovik-cli delete: nothing was deleted." << Qt::endl;
        return ExitFailure;
    }
    const qint64 id = records.value(u"Id").toLongLong();
    if (auto removed = records.remove(); !removed)
        return report(streams, "delete", removed.failure());
    // Borrar_Blobs gets the Id taken before the row was removed.
    Borrar_Blobs(program.module(), FunctionMain, id);
    streams.out << "Deleted record " << id << " (" << visibleText(name) << ")." << Qt::endl;
    return ExitOk;
}

} // namespace tovik::cli
