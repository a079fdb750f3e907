#pragma once

#include <QFont>
#include <QStyle>
#include <optional>

class QLabel;
class QPushButton;
class QString;
class QWidget;

// The look the program's small dialogs share with its message window: a panel painted as a
// white-to-beige gradient, and the message text bold in the message colour.
namespace tovik {

class GradientPanel;
struct FontRecord;

// A font of the options as the window system knows it; the family stays when none is named.
QFont qtFont(const FontRecord& record, QFont base);

GradientPanel* gradientPanel(QWidget* parent);
void applyMessageStyle(QLabel* label);

// The icon beside a message: a standard picture, 38 x 38, named "ImgIcono"; hidden without one.
QLabel* messageIcon(std::optional<QStyle::StandardPixmap> picture, QWidget* parent);

// A message text as the dialogs show it: plain text, wrapped at the width, in the message style.
QLabel* messageLabel(const QString& name, const QString& text, int width, QWidget* parent);

// Puts a window of its own size in the middle of the main screen, and marks it so (a fixed-size
// dialog centred on the screen never has its position saved).
void centreOnScreen(QWidget* window);
inline constexpr char kCentredOnScreenProperty[] = "centredOnScreen";

// A button of the program's dialogs: 100 x 30 at least, named after its component.
QPushButton* dialogButton(const QString& name, const QString& caption, QWidget* parent);

// Lays the dialog out as the gradient panel above a row of two centred buttons, the dialog
// keeping the size its contents ask for.
void layOutDialog(QWidget* dialog, QWidget* panel, QPushButton* first, QPushButton* second,
                  int spacing);

} // namespace tovik
