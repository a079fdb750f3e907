/*
 * Builds the parts shared by the message window and the small dialogs: a gradient panel, an icon
 * label, bold message labels and minimum-size buttons. layOutDialog stacks the panel over a
 * centred row of two buttons and fixes the dialog to its contents' size. centreOnScreen sizes the
 * window with adjustSize before placing it, so it lands correctly only once the contents are in
 * place.
 */
#include "shell/dialog_look.h"

#include "errors/form_avisos.h"
#include "options/font_record.h"
#include "shell/gradient_panel.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tovik {

namespace {

// The band count and the bottom colour are handed to GradientPanel together with white for the
// top.
constexpr int kBands = 128;
constexpr int kIconSize = 38;
const QColor kBottom(236, 233, 216);

} // namespace

// Each style flag is set or cleared explicitly, so a record without Bold clears bold from base
// too. A size of zero or less keeps base's size; for example, style Bold|Italic turns those two on
// and underline and strike-out off.
QFont qtFont(const FontRecord& record, QFont base) {
    if (!record.name.isEmpty())
        base.setFamily(record.name);
    if (record.size > 0)
        base.setPointSize(record.size);
    base.setBold(record.style & FontRecord::Bold);
    base.setItalic(record.style & FontRecord::Italic);
    base.setUnderline(record.style & FontRecord::Underline);
    base.setStrikeOut(record.style & FontRecord::StrikeOut);
    return base;
}

GradientPanel* gradientPanel(QWidget* parent) {
    auto* panel = new GradientPanel(Qt::white, kBottom, kBands, parent);
    panel->setObjectName(QStringLiteral("Shader"));
    return panel;
}

QLabel* messageIcon(std::optional<QStyle::StandardPixmap> picture, QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setObjectName(QStringLiteral("ImgIcono"));
    icon->setFixedSize(kIconSize, kIconSize);
    icon->setScaledContents(true);
    // Without a picture the label is still created, keeping its name and fixed size, but hidden.
    if (picture)
        icon->setPixmap(icon->style()->standardIcon(*picture).pixmap(kIconSize, kIconSize));
    else
        icon->hide();
    return icon;
}

QLabel* messageLabel(const QString& name, const QString& text, int width, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Plain text, so any markup in a message is shown literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFixedWidth(width);
    applyMessageStyle(label);
    return label;
}

// Without a primary screen the window stays where it is and is not marked.
void centreOnScreen(QWidget* window) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->adjustSize();
    // Example: available area 1920 x 1040 at 0,0 has centre (959, 519); a 400 x 200 window has
    // centre (199, 99), so it moves to (760, 420).
    window->move(screen->availableGeometry().center() - window->rect().center());
    window->setProperty(kCentredOnScreenProperty, true);
}

void applyMessageStyle(QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    const QColor colour = messageDialogSettings().messageColour;
    // An invalid colour means none is set: the label stays bold in its palette colour.
    if (!colour.isValid())
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

QPushButton* dialogButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setMinimumSize(100, 30);
    return button;
}

void layOutDialog(QWidget* dialog, QWidget* panel, QPushButton* first, QPushButton* second,
                  int spacing) {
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
    // SetFixedSize pins the dialog to the layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace tovik
