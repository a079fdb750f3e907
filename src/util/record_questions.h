#pragma once

#include <QString>

// The standard record questions (Yes/No, "No" by default, kind Confirmation); each returns true
// for Yes.
namespace tovik {

bool Confirmar_Cancelar_Cambios();
bool Confirmar_Borrar_Registro(const QString& name = QString());
bool Confirmar_Imprimir(const QString& what = QString());

// True when the data set holds records; otherwise tells the user and returns false.
bool Hay_Registros(int recordCount);

} // namespace tovik
