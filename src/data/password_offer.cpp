#include "data/password_offer.h"

#include "data/modulo_datos.h"
#include "data/password_change.h"
#include "errors/error_reporter.h"
#include "errors/optional_warning.h"
#include "options/options_store.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "security/security_warnings.h"
#include "util/message_dialogs.h"
#include "util/module_windows.h"
#include "util/secure_memory.h"

namespace tovik {

namespace {

const QString kPasswordNotSet = QStringLiteral("The program password could not be set.");

// Whether the user goes on to set a password; the warning's check box switches it off for good.
bool userWantsAPassword() {
    bool keepShowing = true;
    const bool accepted = Aviso_Opcional(unprotectedDataNotice(), &keepShowing);
    optionsRecord().set(opt::fAvisoDatosInseguros, keepShowing);
    return accepted;
}

// The table form of the new password the user chooses; nothing when cancelled.
std::optional<SecretBytes> chooseTableForm() {
    const std::optional<SecretBytes> password = Service<NewPasswordEntry>::get().ask();
    if (!password)
        return std::nullopt;
    Result<SecretBytes> form = passwordTableForm(password->view());
    if (!form) {
        reportFailure(form.failure(), kPasswordNotSet);
        return std::nullopt;
    }
    return std::move(*form);
}

} // namespace

bool othersCanUseTheComputer() {
    return Pedir_Confirmacion(
        QStringLiteral("Security while the program is running"),
        QStringLiteral(
            "Can other people get access to this computer?\r\rIf you answer \"Yes\" the "
            "program will activate security options to protect data while it is running, in "
            "order to prevent other people from accessing the data if you leave the computer "
            "without closing the program.\r\rIf you answer \"No\", runtime security options will "
            "not be activated, but you can activate them at any time in the program's Options "
            "dialog.\r\rIn both cases, your data will be well protected when the program is "
            "closed."),
        false);
}

bool offerPasswordAtStart(TFormModuloDatos& dataModule) {
    if (Hay_Password_Programa() || !optionsRecord().get(opt::fAvisoDatosInseguros))
        return false;
    if (!userWantsAPassword())
        return false;
    const std::optional<SecretBytes> tableForm = chooseTableForm();
    if (!tableForm)
        return false;

    // The tables first: until they are under the new password, nothing else may say there is
    // one.
    closeModuleWindows();
    const Result<void> changed = changeProgramPassword(dataModule, *tableForm);
    if (!changed)
        reportFailure(changed.failure(), kPasswordNotSet);
    dataModule.Abrir_Bases_Datos_Permanentes(true);
    // A failure after the tables were re-encrypted (writing the options, reconnecting) leaves
    // the new password in force; the rest of the offer still applies to it.
    if (!Hay_Password_Programa())
        return false;

    OptionsRecord& o = optionsRecord();
    o.set(opt::fClaveGeneral, true);
    const bool runtime = othersCanUseTheComputer();
    for (const opt::BoolField field :
         {opt::fClaveRestaurar, opt::fClavePasswords, opt::fClaveCampos, opt::fClaveSeguridad})
        o.set(field, runtime);
    if (auto saved = Grabar_Opciones(); !saved)
        reportFailure(saved.failure(), QStringLiteral("The program options could not be saved."));
    return true;
}

} // namespace tovik
