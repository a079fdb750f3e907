// Stand-in until the generator window is built.
#include "security/form_generador_passwords.h"

namespace tovik {

std::optional<QString> Generar_Password(QWidget*) {
    return std::nullopt;
}

} // namespace tovik
