#pragma once

#include <QString>
#include <optional>

class QWidget;

// The groups and countries: their module windows, opened modally, and a new group from the
// record editor's group look-up.
namespace tovik {

class TFormModuloDatos;

void openGroupsModule(TFormModuloDatos& module, QWidget* owner);
void openCountriesModule(TFormModuloDatos& module, QWidget* owner);

// The group editor of the function's groups in New mode with the typed name. The Id of the group
// added, or nothing when the editor was cancelled.
std::optional<qint64> Nuevo_Grupo_Desde_Lookup(TFormModuloDatos& module, QWidget* parent,
                                               const QString& typed, int functionNumber);

} // namespace tovik
