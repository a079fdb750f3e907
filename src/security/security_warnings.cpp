/*
 * Builds the fixed texts of the dialog shown while the data have no password, filling one
 * OptionalWarning with its caption, group title, message and button captions.
 */
#include "security/security_warnings.h"

#include "security/builtin_values.h"

namespace tovik {

OptionalWarning unprotectedDataNotice() {
    OptionalWarning warning;
    warning.caption = QStringLiteral("Security warning");
    warning.captionSuffix = Nombre_Programa();
    warning.groupTitle = QStringLiteral("Program data security"); // framed as " %s "
    // The double carriage return separates the message into two paragraphs.
    warning.message = QStringLiteral(
        "Currently, program data is not protected by a password. This means that anyone with "
        "access to your computer could run this program and see the information contained in "
        "it.\r\rIf you wish to keep your information safe at any moment, press the button which "
        "will allow you to enter a password to protect program data.");
    warning.acceptCaption = QStringLiteral("&Enter a password");
    warning.cancelCaption = QStringLiteral("&Close this dialog");
    // The close button is not the default one, and the dialog offers a check box to stop showing
    // it again.
    warning.cancelIsDefault = false;
    warning.offerDontShow = true;
    warning.dontShowCaption = QStringLiteral("&No volver a mostrar este mensaje");
    return warning;
}

} // namespace tovik
