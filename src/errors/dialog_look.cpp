#include "errors/dialog_look.h"

#include "errors/form_avisos.h"
#include "errors/gradient_panel.h"

#include <QLabel>

namespace tovik {

namespace {

constexpr int kBands = 128;
const QColor kBottom(236, 233, 216);

} // namespace

GradientPanel* Panel_Degradado(QWidget* parent) {
    auto* panel = new GradientPanel(Qt::white, kBottom, kBands, parent);
    panel->setObjectName(QStringLiteral("Shader"));
    return panel;
}

void Aplicar_Estilo_Mensaje(QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    const QColor colour = Ajustes_Avisos().colorMensaje;
    if (!colour.isValid())
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace tovik
