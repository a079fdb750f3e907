/*
 * Maps options pages to help contexts, tracks a password change pending in the dialog, and on OK
 * either writes the options file alone or re-encrypts the tables through changeProgramPassword.
 * The pending change holds a new table form or a removal flag, never both: choose, remove and drop
 * each reset the other. saveDialogOptions reads it only through changes, passwordExists,
 * newTableForm and inForce.
 */
#include "shell/options_dialog_save.h"

#include "data/modulo_datos.h"
#include "data/password_change.h"
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "security/program_password.h"
#include "util/busy_cursor.h"
#include "util/module_windows.h"

namespace tovik {

int optionsHelpContext(OptionsPage page) {
    switch (page) {
    case OptionsPage::General:
        return 4110;
    case OptionsPage::Windows:
        return 4112;
    case OptionsPage::Appearance:
        return 4113;
    case OptionsPage::Folders:
        return 4114;
    case OptionsPage::Startup:
        return 4120;
    case OptionsPage::Security:
        return 4150;
    }
    // Reached only for a value outside the enum, such as one cast from an integer.
    return 4105;
}

bool PendingPasswordChange::passwordExists() const {
    if (m_newTableForm)
        return true;
    // Without a new form, a password remains only if one existed at opening and no removal was
    // asked.
    return m_passwordAtOpening && !m_removal;
}

bool PendingPasswordChange::changes() const {
    // Asking to remove a password when none existed at opening is no change.
    return m_newTableForm.has_value() || (m_passwordAtOpening && m_removal);
}

QByteArrayView PendingPasswordChange::newTableForm() const {
    return m_newTableForm ? m_newTableForm->view() : QByteArrayView();
}

bool PendingPasswordChange::inForce() const {
    if (m_newTableForm)
        return ProgramPassword::instance().matches(m_newTableForm->view());
    // For a removal, the chosen state is in force when no program password exists now.
    return !Hay_Password_Programa();
}

void PendingPasswordChange::choose(SecretBytes tableForm) {
    m_newTableForm = std::move(tableForm);
    m_removal = false;
}

void PendingPasswordChange::remove() {
    m_newTableForm.reset();
    m_removal = true;
}

void PendingPasswordChange::drop() {
    m_newTableForm.reset();
    m_removal = false;
}

OptionsSaved saveDialogOptions(TFormModuloDatos& dataModule, const PendingPasswordChange& pending) {
    if (!pending.changes()) {
        if (auto saved = Grabar_Opciones(); !saved) {
            reportFailure(saved.failure(),
                          QStringLiteral("The program options could not be saved."));
            return OptionsSaved::Failed;
        }
        return OptionsSaved::Saved;
    }
    const BusyCursor busy;
    // Re-choosing the password in force gives no way to tell afterwards whether it changed.
    const bool sameAsBefore = pending.passwordExists() && Hay_Password_Programa() &&
                              ProgramPassword::instance().matches(pending.newTableForm());
    // The module windows read the tables that change their password: they go first.
    closeModuleWindows();
    const Result<void> changed = changeProgramPassword(dataModule, pending.newTableForm());
    // The tables are reopened on success and on failure alike, so the program goes on with
    // whichever password is in force.
    dataModule.Abrir_Bases_Datos_Permanentes(true);
    if (changed)
        return OptionsSaved::PasswordChanged;
    // After the report, sameAsBefore keeps a re-chosen old password from counting as changed,
    // since inForce would be true whether or not the files were replaced.
    reportFailure(changed.failure(),
                  pending.passwordExists()
                      ? QStringLiteral("The program password could not be set.")
                      : QStringLiteral("The program password could not be removed."));
    // A failure after the files were replaced (reconnecting) leaves the new password in force.
    return !sameAsBefore && pending.inForce() ? OptionsSaved::PasswordChanged
                                              : OptionsSaved::Failed;
}

} // namespace tovik
