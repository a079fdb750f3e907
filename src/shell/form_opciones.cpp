#include "shell/form_opciones.h"

namespace tovik {

OptionsDialogOutcome Mostrar_Opciones(QWidget*, TFormModuloDatos&, std::optional<OptionsPage>) {
    return {};
}

} // namespace tovik
