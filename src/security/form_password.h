#pragma once

#include "security/password_prompts.h"
#include "shell/form_base.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The window that asks for the program password. It only asks: the checking of what was typed
// and the attempts belong to Pedir_Password.
namespace tovik {

class TFormPassword : public QDialog, public tFormBase {
    Q_OBJECT
public:
    explicit TFormPassword(const QString& caption, QWidget* parent = nullptr);

    QString typedText() const;
    void clearTypedText(); // the typed text leaves the edit once it has been read

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Actualizar_Boton_Aceptar();

    QLabel* m_text = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The desktop program's way of typing a password: the window above, modal over the window the
// user is working in.
class WidgetPasswordEntry final : public PasswordEntry {
public:
    std::optional<SecretBytes> ask(const QString& caption) override;
};

} // namespace tovik
