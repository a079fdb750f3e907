/*
 * Supplies the pieces the program's small dialogs are built from: a gradient panel, a bold message
 * label, fixed-minimum buttons, and a layout that joins them. A caller creates the panel and
 * buttons with these helpers, then hands them to Montar_Dialogo, whose layouts, installed on the
 * dialog, reparent them to it.
 */
#include "errors/dialog_look.h"

#include "errors/form_avisos.h"
#include "errors/gradient_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovik {

namespace {

constexpr int kBands = 128;
// Bottom colour of every panel's gradient; the top is white.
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
    // An invalid message colour leaves the palette as it is, so the label is only made bold.
    if (!colour.isValid())
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QPushButton* Boton_Dialogo(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setMinimumSize(100, 30);
    return button;
}

void Montar_Dialogo(QWidget* dialog, QWidget* panel, QPushButton* first, QPushButton* second,
                    int spacing) {
    // The stretches on both sides centre the two buttons, and the spacing sets the gap between
    // them.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(10, 9, 10, 9);
    buttons->addStretch();
    buttons->addWidget(first);
    buttons->addSpacing(spacing);
    buttons->addWidget(second);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    // The dialog takes the size its contents ask for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace tovik
