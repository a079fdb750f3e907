#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The program's help pages and which page answers each context number. The pages are HTML files
// under the resource prefix kHelpRoot; the help window shows them, and this table is all it
// needs to know about them.
namespace tovik {

inline constexpr char kHelpRoot[] = "qrc:/help/";
inline constexpr char kHelpContentsPage[] = "index.html";

struct HelpPage {
    QString file;         // "backup.html"
    QString title;        // shown in the contents list
    QStringList keywords; // entries of the keyword index
};

// The pages in the order of the contents list; the first is the contents page.
const QList<HelpPage>& helpPages();

// Every context number the program's windows and actions carry.
QList<int> helpContexts();

// The page (with an anchor where one fits: "security.html#options") for a context number; the
// contents page for a number no page answers.
QString helpPageFor(int context);

// The page file of a target such as "security.html#options": the part before the anchor.
QString helpPageFile(const QString& target);

} // namespace tovik
