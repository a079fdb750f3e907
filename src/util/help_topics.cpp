/*
 * Holds the fixed help content: a table from context numbers to page targets, and the ordered list
 * of pages with their titles and index keywords. The context table is a constant array that is
 * turned into a hash on first use. Lookups by number go through the hash, while helpContexts can
 * still list the numbers in the array's order. A target may carry a "#anchor", which helpPageFile
 * strips to get the page file.
 */
#include "util/help_topics.h"

#include <QHash>

namespace tovik {

namespace {

// One row of the context table; target is a Latin-1 literal naming a file, or a file plus an
// anchor.
struct ContextTarget {
    int context;
    const char* target;
};

// Context numbers and the page that answers each. Windows without a number of their own carry
// 10, which opens the contents.
constexpr ContextTarget kTargets[] = {
    {10, "index.html"},
    {180, "whats_new.html"},
    {210, "main_window.html"},
    {215, "main_window.html#exit"},
    {420, "backup.html#backup"},
    {430, "backup.html#restore"},
    {435, "tools.html#generator"},
    {450, "tools.html#calculator"},
    {456, "navigator.html"},
    {470, "tools.html#documents"},
    {510, "records.html"},
    {515, "records.html#groups"},
    {530, "maintenance.html#compact"},
    {532, "maintenance.html#repair"},
    {534, "maintenance.html#grids"},
    {536, "maintenance.html#samples"},
    {2470, "search.html"},
    {2494, "records.html#notes"},
    {4105, "options.html"},
    {4110, "options.html#general"},
    {4112, "options.html#windows"},
    {4113, "options.html#appearance"},
    {4114, "options.html#folders"},
    {4120, "options.html#startup"},
    {4150, "security.html#security-options"},
    {15010, "getting_started.html"},
    {15050, "getting_started.html"},
    {15110, "faq.html"},
    {24910, "import_export.html#export"},
    {24920, "import_export.html"},
    {24922, "import_export.html#export"},
    {24924, "import_export.html#export"},
    {24926, "import_export.html#import"},
    {24928, "import_export.html#import"},
    {24950, "records.html#documents"},
    {24960, "import_export.html#mail"},
    {24961, "import_export.html#mail"},
    {24962, "import_export.html#export"},
    {24963, "import_export.html#export"},
    {24964, "import_export.html#export"},
    {24965, "import_export.html#export"},
    {32010, "records.html"},
    {47011, "tools.html#pictures"},
    {47013, "tools.html#pictures"},
    {47030, "tools.html#documents"},
};

// Built once by the lambda, the first time it is asked for; the function-local static makes that
// build happen a single time even across threads, and every later call returns the same hash.
const QHash<int, QString>& targetTable() {
    static const QHash<int, QString> table = [] {
        QHash<int, QString> built;
        for (const ContextTarget& entry : kTargets)
            built.insert(entry.context, QString::fromLatin1(entry.target));
        return built;
    }();
    return table;
}

// Turns UTF-8 literals into the QStringList that a HelpPage keeps as its keywords.
QStringList words(std::initializer_list<const char*> list) {
    QStringList result;
    for (const char* word : list)
        result << QString::fromUtf8(word);
    return result;
}

} // namespace

// Built on the first call and kept for the life of the program; callers get a const reference to
// this one list.
const QList<HelpPage>& helpPages() {
    static const QList<HelpPage> pages = {
        {QStringLiteral("index.html"), QStringLiteral("Contents"), words({"contents"})},
        {QStringLiteral("getting_started.html"), QStringLiteral("Getting started"),
         words({"quick guide", "first start", "getting started", "sample records"})},
        {QStringLiteral("main_window.html"), QStringLiteral("The main window"),
         words({"main window", "menus", "toolbar", "status bar", "tray", "exit", "modules"})},
        {QStringLiteral("records.html"), QStringLiteral("The records window"),
         words({"records", "record editor", "sites", "groups", "countries", "notes", "site list",
                "filter bar", "information pane"})},
        {QStringLiteral("navigator.html"), QStringLiteral("Protected Sites Navigator"),
         words({"navigator", "copy password", "clipboard", "open address"})},
        {QStringLiteral("security.html"), QStringLiteral("Passwords and security"),
         words({"program password", "password", "security", "encryption", "lock",
                "confidential fields"})},
        {QStringLiteral("options.html"), QStringLiteral("The Options dialog"),
         words({"options", "settings", "fonts", "colours", "folders", "start-up", "skins"})},
        {QStringLiteral("backup.html"), QStringLiteral("Backup and restore"),
         words({"backup", "restore", "archive", "volumes"})},
        {QStringLiteral("maintenance.html"), QStringLiteral("Maintenance"),
         words({"compact", "repair", "grid configuration", "sample records", "damaged tables"})},
        {QStringLiteral("search.html"), QStringLiteral("Finding records"),
         words({"search", "find text", "locate a record", "filter"})},
        {QStringLiteral("import_export.html"), QStringLiteral("Import and export"),
         words({"import", "export", "CSV", "XML", "e-mail"})},
        {QStringLiteral("tools.html"), QStringLiteral("Tools"),
         words({"password generator", "calculator", "text editor", "word processor", "spreadsheet",
                "image viewer", "pictures"})},
        {QStringLiteral("command_line.html"), QStringLiteral("The command line"),
         words({"tovik-cli", "command line", "terminal", "scripts", "exit codes"})},
        {QStringLiteral("faq.html"), QStringLiteral("Frequently asked questions"),
         words({"questions", "forgotten password", "FAQ"})},
        {QStringLiteral("whats_new.html"), QStringLiteral("What's new"),
         words({"what's new", "version", "changes"})},
    };
    return pages;
}

// Walks the array rather than the hash, so the numbers come back in the table's written order,
// starting with 10.
QList<int> helpContexts() {
    QList<int> contexts;
    for (const ContextTarget& entry : kTargets)
        contexts << entry.context;
    return contexts;
}

// A number missing from the table, 0 included, gets the contents page: helpPageFor(999) returns
// "index.html", while helpPageFor(4114) returns "options.html#folders".
QString helpPageFor(int context) {
    return targetTable().value(context, QString::fromLatin1(kHelpContentsPage));
}

// With start and end both 0, section returns the text before the first "#", or the whole text when
// there is none: "backup.html#restore" gives "backup.html", and "faq.html" stays "faq.html".
QString helpPageFile(const QString& target) {
    return target.section(QLatin1Char('#'), 0, 0);
}

} // namespace tovik
