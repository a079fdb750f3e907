#pragma once

#include <QString>

// The text the user reads for a reported error, and the plain-words explanation of the table
// engine's error numbers.
namespace tovik {

// Kinds of a reported error (tExcepcion::iTipo).
enum TipoExcepcion : int {
    ExcepcionNinguna = 0,
    ExcepcionGeneral = 1,
    ExcepcionAccesoDatos = 2, // generic data-access layer
    ExcepcionMotor = 3,       // table engine
};

// Head ("sentence\r\r", or the generic head without a sentence) followed by the body chosen by
// kind and code.
QString Texto_Mensaje_Excepcion(int tipo, int codigo, const QString& sentence,
                                const QString& message);

} // namespace tovik
