#pragma once

#include "security/password_generator.h"
#include "shell/form_base.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace tovik {

// The password generator window: a random password of the chosen length and classes, copied to
// the clipboard through the secret guard. It writes into no record; the user pastes the password
// where it is needed.
class TFormGeneradorPasswords : public QDialog, public tFormBase {
    Q_OBJECT
public:
    // Tests hand in a scripted source of draws; without one the system's generator is used.
    explicit TFormGeneradorPasswords(QWidget* parent = nullptr,
                                     std::unique_ptr<RandomSource> random = {});
    ~TFormGeneradorPasswords() override;

    // The choices the controls show now.
    GeneratorSettings settings() const;
    // The password copied when the window closed with "Copy to clipboard".
    const QString& copiedPassword() const { return m_copied; }

    void Actualizar_Boton_Aceptar();
    void Aplicar_Apariencia() override;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSettings(const GeneratorSettings& settings);
    // An empty length box becomes the default length, a typed value outside the range the
    // nearer bound.
    void settleLength();
    void BtnGeneradorClick();
    void BtnAceptarClick();

    std::unique_ptr<RandomSource> m_random;
    QSpinBox* m_length = nullptr;
    QCheckBox* m_firstCapital = nullptr;
    QCheckBox* m_letters = nullptr;
    QCheckBox* m_digits = nullptr;
    QCheckBox* m_special = nullptr;
    QPushButton* m_generate = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_copied;
};

// The password generator window, modal. The password the user copied (it is on the clipboard
// through the secret guard), or nothing when the window was cancelled.
std::optional<QString> Generar_Password(QWidget* parent);

} // namespace tovik
