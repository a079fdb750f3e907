#pragma once

class QLabel;
class QPushButton;
class QWidget;

// The look the program's small dialogs share with its message window: a panel painted as a
// white-to-beige gradient, and the message text bold in the message colour.
namespace tovik {

class GradientPanel;

GradientPanel* Panel_Degradado(QWidget* parent);
void Aplicar_Estilo_Mensaje(QLabel* label);

// Lays the dialog out as the gradient panel above a row of two centred buttons, the dialog
// keeping the size its contents ask for.
void Montar_Dialogo(QWidget* dialog, QWidget* panel, QPushButton* first, QPushButton* second,
                    int spacing);

} // namespace tovik
