#pragma once

#include "options/translation_table.h"

#include <QList>
#include <QString>

namespace tovik::engine {
class DataSet;
}

// The process-wide language table and the translation of the data modules. The windows are
// translated by the window toolkit (shell/table_translator.h) from the same table.
namespace tovik {

// A component whose texts its own code always sets carries this property (true): the table
// never changes it, and the design-text checks leave it out.
inline constexpr char kDynamicTextProperty[] = "dynamicText";

// Reads the language table once. A missing or damaged table leaves every window with the texts
// it was built with: the start goes on, and the reason is written once to the error log.
// True when the table was read. The table is only ever read: readOnly is kept for the callers
// that say so, and a request to write is refused.
bool Abrir_Idioma(bool readOnly = true);
// Forgets the table (the final clean-up).
void Cerrar_Idioma();
// The table read by Abrir_Idioma; null while none is open.
const LanguageTable* languageTable();
// Puts a table in place of the one read (tests and tools).
void setLanguageTable(LanguageTable table);

// Sets the display labels of a data module's data sets from the rows of its class
// ("DisplayLabel", component "<data set>.<field>"). Data modules are translated at every call.
void Leer_Idioma(const QString& dataModuleClass, const QList<engine::DataSet*>& dataSets);

// A fault of the table found while translating: written to the error log, never shown.
void translationDiagnostic(const QString& text);

} // namespace tovik
