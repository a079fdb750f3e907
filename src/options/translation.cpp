#include "options/translation.h"

#include "engine/data_set.h"
#include "errors/error_log.h"
#include "errors/error_reporter.h"

#include <QDebug>
#include <optional>

namespace tovik {

namespace {

// The one language table of the process, read at start and forgotten at the final clean-up.
std::optional<LanguageTable>& openTable() {
    static std::optional<LanguageTable> table;
    return table;
}

// Components of a data module are its data sets' fields: "<data set>.<field>".
engine::DataSet* dataSetNamed(const QList<engine::DataSet*>& dataSets, const QString& name) {
    for (engine::DataSet* dataSet : dataSets) {
        if (dataSet && dataSet->objectName == name)
            return dataSet;
    }
    return nullptr;
}

void applyDataModuleRow(const QString& dataModuleClass, const QList<engine::DataSet*>& dataSets,
                        const LanguageRow& row) {
    const qsizetype dot = row.sControl.indexOf(QLatin1Char('.'));
    engine::DataSet* dataSet = dot > 0 ? dataSetNamed(dataSets, row.sControl.left(dot)) : nullptr;
    const QString field = dot > 0 ? row.sControl.mid(dot + 1) : QString();
    if (!dataSet || field.isEmpty())
        return; // a row for a component that does not exist is skipped
    if (!row.translated) {
        translationDiagnostic(QStringLiteral("Field %1.%2.%3 not translated")
                                  .arg(dataModuleClass, row.sControl, row.sCampo));
        return;
    }
    // Kept by the data set for its fields, which are made when it opens.
    if (row.sCampo == kDisplayLabelProperty)
        dataSet->setDisplayLabel(field, row.sTraduccion);
}

} // namespace

bool Abrir_Idioma(bool readOnly) {
    if (!readOnly) {
        translationDiagnostic(QStringLiteral("The language table is only ever opened read-only."));
        return false;
    }
    if (openTable())
        return true;
    const QString path = languageTablePath();
    Result<LanguageTable> read = LanguageTable::read(path);
    if (!read) {
        translationDiagnostic(
            QStringLiteral("The language table %1 could not be opened; the windows keep the "
                           "texts they were built with. %2")
                .arg(path, read.message()));
        return false;
    }
    openTable() = std::move(read.value());
    return true;
}

void Cerrar_Idioma() {
    openTable().reset();
}

const LanguageTable* languageTable() {
    return openTable() ? &*openTable() : nullptr;
}

void setLanguageTable(LanguageTable table) {
    openTable() = std::move(table);
}

void Leer_Idioma(const QString& dataModuleClass, const QList<engine::DataSet*>& dataSets) {
    const LanguageTable* table = languageTable();
    if (!table)
        return; // the failure to open was logged once, at start
    for (const LanguageRow& row : table->rowsFor(dataModuleClass))
        applyDataModuleRow(dataModuleClass, dataSets, row);
}

void translationDiagnostic(const QString& text) {
    if (!errorReporter().fGuardarFichero)
        return;
    const QByteArray entry =
        errorLogBytes(errorLogEntry(QStringLiteral("Interface translation"), text, 0));
    if (!appendToErrorLog(errorLogPath(), entry))
        qWarning().noquote() << "The error log could not be written:" << text;
}

} // namespace tovik
