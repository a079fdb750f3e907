// Stand-in until the groups and countries windows are built.
#include "records/lookup_modules.h"

namespace tovik {

void openGroupsModule(TFormModuloDatos&, QWidget*) {}
void openCountriesModule(TFormModuloDatos&, QWidget*) {}

std::optional<qint64> Nuevo_Grupo_Desde_Lookup(TFormModuloDatos&, QWidget*, const QString&, int) {
    return std::nullopt;
}

} // namespace tovik
