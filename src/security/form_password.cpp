/*
 * Asks for the program password in a small always-masked dialog and only hands back what was
 * typed, leaving the checking to the caller. WidgetPasswordEntry::ask builds the window over the
 * current modal or active window and runs it. It then reads the text, clears the edit and turns
 * the copy into UTF-8 secret bytes before looking at the outcome. The accept button is enabled
 * only while the edit is not empty.
 */
#include "security/form_password.h"

#include "options/translation.h"
#include "security/program_password.h"
#include "security/secret_line_edit.h"
#include "shell/dialog_look.h"
#include "shell/gradient_panel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovik {

namespace {

constexpr int kEditWidth = 220;

QWidget* currentOwner() {
    // An open modal dialog comes first, so the prompt stacks above it. Without either window the
    // prompt has no parent.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

TFormPassword::TFormPassword(const QString& caption, QWidget* parent)
    : QDialog(parent)
    , tFormBase(this) {
    setObjectName(QStringLiteral("FormPassword"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(caption);
    setProperty(kDynamicTextProperty, true); // the caller gives the caption

    GradientPanel* shader = gradientPanel(this);
    m_text = new QLabel(QStringLiteral("&Introduzca la clave de acceso"), shader);
    m_text->setObjectName(QStringLiteral("LblTexto"));
    applyMessageStyle(m_text);
    m_password = new SecretLineEdit(shader);
    m_password->setObjectName(QStringLiteral("EditPassword"));
    // There is no way to unmask here, unlike the new-password window.
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(kMaxPasswordLength);
    m_password->setMinimumWidth(kEditWidth);
    m_text->setBuddy(m_password);

    auto* shaderLayout = new QVBoxLayout(shader);
    shaderLayout->setContentsMargins(20, 16, 20, 16);
    shaderLayout->addWidget(m_text);
    shaderLayout->addWidget(m_password);

    m_accept = dialogButton(QStringLiteral("BtnAceptar"), QStringLiteral("&Aceptar"), this);
    m_cancel = dialogButton(QStringLiteral("BtnCancelar"), QStringLiteral("&Cancelar"), this);
    m_accept->setDefault(true);
    layOutDialog(this, shader, m_accept, m_cancel, 20);

    connect(m_password, &QLineEdit::textChanged, this, [this] { Actualizar_Boton_Aceptar(); });
    // Accepting closes straight away, since this window does not judge the password.
    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    Actualizar_Boton_Aceptar();
}

QString TFormPassword::typedText() const {
    return m_password->text();
}

void TFormPassword::clearTypedText() {
    m_password->clear();
}

void TFormPassword::Actualizar_Boton_Aceptar() {
    m_accept->setEnabled(!m_password->text().isEmpty());
}

void TFormPassword::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Asked for from the tray or over the Navigator, the prompt must come to the front.
    raise();
    activateWindow();
    m_password->setFocus(Qt::OtherFocusReason);
}

std::optional<SecretBytes> WidgetPasswordEntry::ask(const QString& caption) {
    TFormPassword form(caption, currentOwner());
    const bool accepted = form.exec() == QDialog::Accepted;
    // The edit's text cannot be kept secret: it becomes secret bytes at once and the edit and
    // the copy read from it are cleared.
    QString typed = form.typedText();
    form.clearTypedText();
    // takeUtf8 runs even on cancel, so the QString copy is consumed on both paths.
    SecretBytes secret = takeUtf8(typed);
    if (!accepted)
        return std::nullopt;
    return secret;
}

} // namespace tovik
