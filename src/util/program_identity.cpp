/*
 * Provides ProgramIdentity::fallback(): a single static DefaultIdentity made on first call, with a
 * fixed name and vendor and the version from TOVIK_VERSION_TEXT.
 */
#include "util/program_identity.h"

namespace tovik {

namespace {

class DefaultIdentity final : public ProgramIdentity {
public:
    QString name() const override { return QStringLiteral("Tovik Passwords"); }
    QString vendor() const override { return QStringLiteral("Tovik"); }
    QString version() const override { return QStringLiteral(TOVIK_VERSION_TEXT); }
};

} // namespace

ProgramIdentity& ProgramIdentity::fallback() {
    static DefaultIdentity identity;
    return identity;
}

} // namespace tovik
