#include "cli/cli_database.h"

#include "data/catalogue.h"
#include "engine/engine_codes.h"
#include "security/builtin_values.h"
#include "shell/program_folders.h"

namespace tovik::cli {

CliDatabase::CliDatabase()
    : m_session(kNombreSesion)
    , m_database(m_session, kNombreBaseDatos, Directorio_Bases_Datos()) {
    m_session.lockSettings =
        engine::LockSettings{kLockRetryCount, std::chrono::milliseconds(kLockWaitMs)};
    m_session.addPassword(Password_Tablas());
}

int exitCodeFor(const Failure& failure) {
    return failure.code == engine::kWrongPassword ? ExitWrongPassword : ExitFailure;
}

int report(Streams streams, const QString& command, const Failure& failure) {
    QString message = failure.message;
    message.replace(QLatin1Char('\r'), QLatin1Char(' '));
    streams.err << "tovik-cli " << command << ": " << message;
    if (failure.code > 0)
        streams.err << " (error " << failure.code << ")";
    streams.err << Qt::endl;
    return exitCodeFor(failure);
}

} // namespace tovik::cli
