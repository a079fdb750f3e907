#pragma once

#include "records/form_grupos.h"

namespace tovik {

// The countries: a table and a card view of the same rows.
class TFormPaises final : public LookupModuleWindow {
    Q_OBJECT
public:
    TFormPaises(TFormModuloDatos& module, QWidget* owner);

protected:
    std::unique_ptr<LookupEditor> createEditor() override;
    void afterCommand() override;
};

} // namespace tovik
