#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What the Protected Sites Navigator decides without a screen: the items of a record's site
// list, the commands a site allows, the automatic visit and the check before a copy.
namespace tovik {

// The SQL of the Navigator's list: the records with sites, by name. A record whose list is the
// empty text has no sites and is left out like one without a list.
QStringList navigatorQuerySql();

// What a copy command of the Navigator puts on the clipboard.
enum class CopiedValue { User, Password1, Password2 };

// The short notice shown after a copy: it names what was copied, never the value.
QString copiedNotice(CopiedValue value);

// One item of the site list: its text and the entry number (from 1) it stands for.
struct SiteItem {
    QString text;
    int entry = 0;
    bool operator==(const SiteItem&) const = default;
};

// "name (address)", "name", "address", or the empty text when the entry has neither (no item).
QString siteItemText(const QString& name, const QString& address);

// The items of every entry of a stored list that has a name or an address, in order.
QList<SiteItem> siteItems(const QString& stored);

// The five values of one entry; a value missing at the end of the text is empty.
struct SiteValues {
    QString name;
    QString address;
    QString user;
    QString password1;
    QString password2;

    static SiteValues ofEntry(const QString& stored, int entry);
    bool canVisit() const { return !address.isEmpty(); }
    bool canCopyUser() const { return !user.isEmpty(); }
    bool canCopyPassword1() const { return !password1.isEmpty(); }
    bool canCopyPassword2() const { return !password2.isEmpty(); }
};

// The hint of the visit command: the address follows on its own line when there is one.
QString visitHint(const QString& address);

// A list's hint: the window caption, a blank line and the count.
QString countHint(const QString& caption, const QString& countText, int count);

// What the automatic visit does with the selected site.
enum class AutoVisit { Nothing, OpenAddress, CopyUser };

struct AutoVisitState {
    bool visitAutomatically = true;
    bool copyUserOnVisit = true;
    QString address;    // of the selected site
    QString lastOpened; // the address opened last
    bool hasUser = false;
};

// A new address opens; the address just opened is not opened again, only its user copied.
AutoVisit autoVisitStep(const AutoVisitState& state);

// The check before the Navigator copies a user or a password: with the protection on, once the
// configured minutes have passed since the last access, the program password is asked; an
// accepted answer renews the access. With the protection off every copy passes and the last
// access is forgotten.
bool navigatorCopyAllowed(QDateTime& lastAccess);

} // namespace tovik
