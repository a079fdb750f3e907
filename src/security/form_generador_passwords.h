#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace tovik {

// The password generator window, modal. The password the user copied (it is on the clipboard
// through the secret guard), or nothing when the window was cancelled.
std::optional<QString> Generar_Password(QWidget* parent);

} // namespace tovik
