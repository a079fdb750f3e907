#pragma once

#include <optional>

class QWidget;

// The options dialog TFormOpciones, as the main window opens it.
namespace tovik {

class TFormModuloDatos;

// The pages of the dialog, in order.
enum class OptionsPage { General, Windows, Appearance, Folders, Startup, Security };

struct OptionsDialogOutcome {
    bool accepted = false;        // closed with OK: the options record is written and in force
    bool skinChanged = false;     // iSkin differs from its value before the dialog
    bool passwordChanged = false; // the tables were re-encrypted under another password (or none)
};

// "&Opciones": asks "Access to program options" first when that prompt is on, then shows the
// dialog modally, on `page` when given, else on the page it showed last in this run. A change of
// the program password made in the dialog re-encrypts the protected tables when OK is pressed
// (the module windows are closed first and the tables reopened after).
OptionsDialogOutcome Mostrar_Opciones(QWidget* parent, TFormModuloDatos& dataModule,
                                      std::optional<OptionsPage> page = std::nullopt);

} // namespace tovik
