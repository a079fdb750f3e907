#include "cli/cli_app.h"
#include "security/builtin_values.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tovik-cli"));
    tovik::BuiltinProgramIdentity identity;
    const tovik::ScopedService<tovik::ProgramIdentity> identityScope(identity);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = tovik::cli::run(QCoreApplication::arguments(), {out, err});
    out.flush();
    err.flush();
    return code;
}
