// Stand-in until the record editor is built.
#include "records/form_editar_bd_ppal.h"

namespace tovik {

TFormEditarBdPpal::TFormEditarBdPpal(TFormModuloDatos& module, QWidget* parent)
    : QDialog(parent)
    , tFormBase(this)
    , m_module(module) {
    setObjectName(QStringLiteral("FormEditarBdPpal"));
}

TFormEditarBdPpal::~TFormEditarBdPpal() = default;

bool TFormEditarBdPpal::Editar_Registro(int, bool) {
    return false;
}

} // namespace tovik
