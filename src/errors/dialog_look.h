#pragma once

class QLabel;
class QWidget;

// The look the program's small dialogs share with its message window: a panel painted as a
// white-to-beige gradient, and the message text bold in the message colour.
namespace tovik {

class GradientPanel;

GradientPanel* Panel_Degradado(QWidget* parent);
void Aplicar_Estilo_Mensaje(QLabel* label);

} // namespace tovik
