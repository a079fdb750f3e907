// Build tool: writes the language table from its JSON source.
#include "options/translation_table.h"

#include <QCoreApplication>
#include <QTextStream>

// Expects exactly two operands after the program name: the JSON source and the table file to
// write.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: tovik-translation-table SOURCE.json TARGET.dat" << Qt::endl;
        // Exit code 2 means wrong usage, and 1 means the source could not be read or the table
        // could not be written.
        return 2;
    }
    const tovik::Result<QList<tovik::LanguageRow>> rows = tovik::readLanguageSource(args.at(1));
    if (!rows) {
        err << "tovik-translation-table: " << rows.message() << Qt::endl;
        return 1;
    }
    if (const tovik::Result<void> written = tovik::writeLanguageTable(args.at(2), *rows);
        !written) {
        err << "tovik-translation-table: " << written.message() << Qt::endl;
        return 1;
    }
    return 0;
}
