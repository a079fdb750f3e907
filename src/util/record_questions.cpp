/*
 * Asks the standard record questions through Pedir_Confirmacion, each with the same arguments,
 * buttons and kind through askNoByDefault. Hay_Registros warns through Mostrar_Aviso when a count
 * holds no records.
 */
#include "util/record_questions.h"

#include "util/message_dialogs.h"

namespace tovik {

namespace {

bool askNoByDefault(const QString& caption, const QString& text) {
    return Pedir_Confirmacion(caption, text, true, 0, ButtonSet::YesNo, MessageKind::Confirmation);
}

} // namespace

bool Confirmar_Cancelar_Cambios() {
    return askNoByDefault(QStringLiteral("Cancel modifications"),
                          QStringLiteral("Do you want to CANCEL the modifications made to this "
                                         "record?"));
}

bool Confirmar_Borrar_Registro(const QString& name) {
    QString text = QStringLiteral("Do you want to DELETE this record?");
    // The name is added in quotes after two "\r" characters only when it is not empty.
    if (!name.isEmpty())
        text += QStringLiteral("\r\r\"%1\"").arg(name);
    return askNoByDefault(QStringLiteral("Delete record"), text);
}

bool Confirmar_Imprimir(const QString& what) {
    // An empty subject asks "Do you want to print the report?".
    const QString subject = what.isEmpty() ? QStringLiteral("the report") : what;
    return askNoByDefault(QStringLiteral("Print"),
                          QStringLiteral("Do you want to print %1?").arg(subject));
}

bool Hay_Registros(int recordCount) {
    // Zero and negative counts both warn and return false.
    if (recordCount > 0)
        return true;
    Mostrar_Aviso(QString(), QStringLiteral("The database has not available records"),
                  MessageKind::Warning);
    return false;
}

} // namespace tovik
