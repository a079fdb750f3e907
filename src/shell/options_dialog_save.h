#pragma once

#include "shell/form_opciones.h"
#include "util/secret_bytes.h"

#include <QByteArrayView>
#include <optional>

// What the options dialog does on OK, and the page rules it follows, decided without a screen.
namespace tovik {

class TFormModuloDatos;

// The help page of each page of the options dialog.
int optionsHelpContext(OptionsPage page);

// A change of the program password chosen in the options dialog. It is only remembered until
// the dialog is accepted, so that Cancel has nothing to undo; only then are the tables
// re-encrypted, in one step with the options file.
class PendingPasswordChange {
public:
    explicit PendingPasswordChange(bool passwordAtOpening)
        : m_passwordAtOpening(passwordAtOpening) {}

    // Whether a password is in force once the dialog is accepted.
    bool passwordExists() const;
    // Whether accepting the dialog changes the password.
    bool changes() const;
    // The table form of the chosen password; empty when the password is to be removed.
    QByteArrayView newTableForm() const;
    // Whether the password in force now is the one chosen here.
    bool inForce() const;

    void choose(SecretBytes tableForm);
    void remove();
    // Back to the password in force when the dialog opened.
    void drop();

private:
    bool m_passwordAtOpening;
    std::optional<SecretBytes> m_newTableForm;
    bool m_removal = false;
};

enum class OptionsSaved { Saved, PasswordChanged, Failed };

// Writes the options record, which holds what the dialog shows. With a pending change of the
// password, the module windows are closed, the protected tables re-encrypted together with the
// options file, and the tables opened again; otherwise the options file is written alone. A
// failure is reported here; with Failed the old password and the old options file are in force.
OptionsSaved saveDialogOptions(TFormModuloDatos& dataModule, const PendingPasswordChange& pending);

} // namespace tovik
