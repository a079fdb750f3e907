/*
 * Turns a record's stored site list and the program's options into what the Protected Sites
 * Navigator shows and does: the list items and hints, the values of one entry, the next step of
 * the automatic visit and the password check before a copy. Entries are read one at a time through
 * Leer_Sitio by their number, counting from 1. Each item keeps that number, so the chosen entry
 * can be read again with SiteValues::ofEntry.
 */
#include "security/navigator_sites.h"

#include "options/options_record.h"
#include "options/options_store.h"
#include "security/password_prompts.h"
#include "security/site_list.h"
#include "util/system_services.h"

namespace tovik {

QStringList navigatorQuerySql() {
    return {QStringLiteral("select Id, sNombre, mPasswords"),
            QStringLiteral("into \"\\memory\\BdEnlaces\""), QStringLiteral("from BdPpal"),
            QStringLiteral("where mPasswords <> NULL and mPasswords <> ''"),
            // The engine's own order for names, as the records grid and locate use it.
            QStringLiteral("order by sNombre NOCASE")};
}

QString copiedNotice(CopiedValue value) {
    const char* what = value == CopiedValue::User        ? "User name"
                       : value == CopiedValue::Password1 ? "Password 1"
                                                         : "Password 2";
    return QStringLiteral("%1 copied to the clipboard. It will be cleared in 30 seconds.")
        .arg(QLatin1String(what));
}

QString siteItemText(const QString& name, const QString& address) {
    if (name.isEmpty())
        return address;
    if (address.isEmpty())
        return name;
    return QStringLiteral("%1 (%2)").arg(name, address);
}

QList<SiteItem> siteItems(const QString& stored) {
    QList<SiteItem> items;
    // Entry numbers run from 1 until Leer_Sitio gives an empty list. An entry with neither a name
    // nor an address gives no item, so item numbers can have gaps, such as 1 and 3.
    for (int entry = 1;; ++entry) {
        const QStringList values = Leer_Sitio(stored, kValuesPerSite, entry);
        if (values.isEmpty())
            break;
        const QString text = siteItemText(values.value(0), values.value(1));
        if (!text.isEmpty())
            items.append({text, entry});
    }
    return items;
}

SiteValues SiteValues::ofEntry(const QString& stored, int entry) {
    const QStringList values = Leer_Sitio(stored, kValuesPerSite, entry);
    return {values.value(0), values.value(1), values.value(2), values.value(3), values.value(4)};
}

QString visitHint(const QString& address) {
    const QString hint = QStringLiteral("Visit the selected link");
    return address.isEmpty() ? hint : hint + QStringLiteral(" \r") + address;
}

QString countHint(const QString& caption, const QString& countText, int count) {
    return caption + QStringLiteral("\r\r") + countText.arg(count);
}

// Example: selecting a site at "a.org" after "b.org" was opened gives OpenAddress. Selecting it
// again once lastOpened is "a.org" gives CopyUser, but only when copyUserOnVisit is on and the
// site has a user.
AutoVisit autoVisitStep(const AutoVisitState& state) {
    if (state.address.isEmpty() || !state.visitAutomatically)
        return AutoVisit::Nothing;
    if (state.address != state.lastOpened)
        return AutoVisit::OpenAddress;
    if (state.copyUserOnVisit && state.hasUser)
        return AutoVisit::CopyUser;
    return AutoVisit::Nothing;
}

bool navigatorCopyAllowed(QDateTime& lastAccess) {
    const OptionsRecord& options = optionsRecord();
    if (!options.get(opt::fClavePasswords)) {
        lastAccess = QDateTime();
        return true;
    }
    const QDateTime now = currentDateTime();
    // The minutes count from the last accepted password, not from the last copy. With 5 minutes
    // configured, copies 3 and 4 minutes after an accepted prompt pass without renewing it, and a
    // copy at 5 minutes asks again. A null lastAccess, as left while the protection was off,
    // always asks.
    if (wholeMinutesBetween(lastAccess, now) < options.get(opt::iMinutosClavePasswords))
        return true;
    if (!Comprobar_Password(QStringLiteral("Access to Protected Sites")))
        return false;
    lastAccess = now;
    return true;
}

} // namespace tovik
