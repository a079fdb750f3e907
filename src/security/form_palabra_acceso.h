#pragma once

#include "security/password_prompts.h"
#include "shell/form_base.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The window in which the user chooses a new program password and types it twice.
namespace tovik {

class TFormPalabraAcceso : public QDialog, public tFormBase {
    Q_OBJECT
public:
    explicit TFormPalabraAcceso(QWidget* parent = nullptr);

    // Shows the window modally; the accepted password, or nothing when cancelled.
    static std::optional<SecretBytes> askNewPassword(QWidget* parent); // UTF-8

    QString Password() const;

public Q_SLOTS:
    // Closes accepted only when the password keeps the rules; otherwise warns and puts the
    // user back in the edit to correct.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Actualizar_Boton_Aceptar();
    void setMasked(bool masked);
    void warnAndRefocus(QLineEdit* edit, const QString& warning);

    QLabel* m_info = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QCheckBox* m_mask = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
};

// The desktop program's choice of a new password: the window above, modal over the window the
// user is working in.
class WidgetNewPasswordEntry final : public NewPasswordEntry {
public:
    std::optional<SecretBytes> ask() override;
};

} // namespace tovik
