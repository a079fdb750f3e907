// Build tool: writes the initial database folder from its JSON sources.
#include "data/initial_database.h"

#include <QCoreApplication>
#include <QTextStream>

// Exactly two folders are expected after the program name. A wrong count exits with 2 and a usage
// line, a failed build exits with 1 and its message on stderr, and success exits with 0.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: tovik-initdb SOURCE_FOLDER TARGET_FOLDER" << Qt::endl;
        return 2;
    }
    const tovik::Result<void> built = tovik::createInitialDatabase(args.at(1), args.at(2));
    if (!built) {
        err << "tovik-initdb: " << built.message() << Qt::endl;
        return 1;
    }
    return 0;
}
