/*
 * Supplies the caption and fixed text of the upgrade window, a do-nothing progress that fallback()
 * returns, and a scope object. The scope's constructor starts and its destructor finishes
 * whichever UpgradeProgress the service returns, so each start is paired with one finish on every
 * exit path.
 */
#include "data/upgrade_progress.h"

#include "security/builtin_values.h"

namespace tovik {

namespace {

// Nowhere to show the upgrade: it simply runs to its end.
class NoUpgradeProgress final : public UpgradeProgress {
public:
    void start(UpgradeKind, int) override {}
    void advance(int) override {}
    void setPosition(int) override {}
    void finish() override {}
};

} // namespace

// The wording depends on the kind: DataVersion gets "upgrading data version", and any other kind
// gets "upgrading data structure"; %1 takes the result of Titulo_Programa().
QString upgradeCaption(UpgradeKind kind) {
    const QString format = kind == UpgradeKind::DataVersion
                               ? QStringLiteral("%1, upgrading data version")
                               : QStringLiteral("%1, upgrading data structure");
    return format.arg(Titulo_Programa());
}

QString upgradeText() {
    return QStringLiteral("This process is upgrading the structure of your databases to adapt "
                          "them to the new format used by this version of the program.\r\r"
                          "Please, wait a moment...");
}

UpgradeProgress& UpgradeProgress::fallback() {
    // A function-local static is built on the first call, and that one instance is shared by every
    // caller afterwards.
    static NoUpgradeProgress progress;
    return progress;
}

UpgradeProgressScope::UpgradeProgressScope(UpgradeKind kind, int maximum) {
    Service<UpgradeProgress>::get().start(kind, maximum);
}

UpgradeProgressScope::~UpgradeProgressScope() {
    Service<UpgradeProgress>::get().finish();
}

void UpgradeProgressScope::advance(int steps) {
    Service<UpgradeProgress>::get().advance(steps);
}

void UpgradeProgressScope::setPosition(int position) {
    Service<UpgradeProgress>::get().setPosition(position);
}

} // namespace tovik
