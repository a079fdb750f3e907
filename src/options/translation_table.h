#pragma once

#include "util/result.h"

#include <QHash>
#include <QList>
#include <QString>

// The language table: per window class, component and property, the text to show. It ships
// beside the executable as a table of the table engine, built from a JSON source at build time.
namespace tovik {

// The property names a row may set.
inline const QString kCaptionProperty = QStringLiteral("Caption");
inline const QString kHintProperty = QStringLiteral("Hint");
inline const QString kItemsProperty = QStringLiteral("Items");
inline const QString kDisplayLabelProperty = QStringLiteral("DisplayLabel");
inline const QString kTitleProperty = QStringLiteral("Titulo");
inline const QString kFormCaptionProperty = QStringLiteral("FormCaption");
inline const QString kAccessibleNameProperty = QStringLiteral("AccessibleName");

struct LanguageRow {
    QString sForm;
    QString sControl;
    QString sCampo;
    QString sTraduccion;
    bool translated = true; // false: the row holds no text (null)
};

// The rows of the table, kept per window class in the table's order.
class LanguageTable {
public:
    // Reads the whole table file, read-only; fails on a missing or damaged file.
    static Result<LanguageTable> read(const QString& path);

    explicit LanguageTable(const QList<LanguageRow>& rows = {});

    QList<LanguageRow> rowsFor(const QString& className) const;
    int rowCount() const { return m_rowCount; }

private:
    QHash<QString, QList<LanguageRow>> m_rows;
    int m_rowCount = 0;
};

// The table's file name: the executable's name followed by "_eng.dat".
QString languageTableFileName();
// Beside the executable, else in the installed share folder; the first when neither exists.
QString languageTablePath();

// The JSON source: an object whose keys are window classes, each holding a list of rows
// {"sControl", "sCampo", "sTraduccion"} in the order they apply.
Result<QList<LanguageRow>> readLanguageSource(const QString& path);
QByteArray languageSourceJson(const QList<LanguageRow>& rows);

// Writes the rows as a new unencrypted table file at the path, replacing any file there only
// once the new one is complete.
Result<void> writeLanguageTable(const QString& path, const QList<LanguageRow>& rows);

} // namespace tovik
