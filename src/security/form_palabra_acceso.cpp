/*
 * Lets the user choose a new program password by typing it twice, with an option to show it in
 * clear. The accept button is enabled while both edits hold text, and accept then runs two checks
 * in order: validateNewPassword for the rules and the match, then whether the password can be
 * stored in table form. A failed check warns and puts the user back in the offending edit without
 * closing. askNewPassword runs the window, takes the typed text into UTF-8 secret bytes, and
 * clears both edits whether the user accepted or cancelled.
 */
#include "security/form_palabra_acceso.h"

#include "security/program_password.h"
#include "security/secret_line_edit.h"
#include "shell/dialog_look.h"
#include "shell/gradient_panel.h"
#include "util/message_dialogs.h"
#include "util/secure_memory.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovik {

namespace {

constexpr int kInfoWidth = 400;

QLineEdit* makeEdit(const QString& name, QWidget* parent) {
    // Shown in clear once the user unmasks it, so it must keep off the X selection.
    auto* edit = new SecretLineEdit(parent);
    edit->setObjectName(name);
    // The same limit bounds both the new password and its confirmation.
    edit->setMaxLength(kMaxPasswordLength);
    return edit;
}

QLabel* makeLabel(const QString& name, const QString& caption, QLineEdit* buddy) {
    auto* label = new QLabel(caption, buddy->parentWidget());
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

// A password that cannot be enciphered (a character outside the stored code page) is refused
// here, while the user can still type another one.
QString unstorableWarning(const QString& password) {
    const Result<SecretBytes> form = passwordTableForm(password);
    // accept treats an empty message as storable, so only a failed conversion yields text here.
    return form.message();
}

} // namespace

TFormPalabraAcceso::TFormPalabraAcceso(QWidget* parent)
    : QDialog(parent)
    , tFormBase(this) {
    setObjectName(QStringLiteral("FormPalabraAcceso"));
    // A fixed-size dialog with only a title and a close button, with no minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Clave de acceso al programa"));

    GradientPanel* shader = gradientPanel(this);
    m_info = messageLabel(
        QStringLiteral("LblInfo"),
        QStringLiteral(
            "Enter the password that will allow you to access program and data. Please, take "
            "note of your password, because you will have to remember it exactly as you type "
            "it now, taking into account it is case sensitive. If you forget the password, you "
            "will not be able to gain access to your program and data."),
        kInfoWidth, shader);

    m_password = makeEdit(QStringLiteral("EditPassword"), shader);
    m_confirm = makeEdit(QStringLiteral("EditConfirmar"), shader);
    auto* edits = new QFormLayout;
    edits->setLabelAlignment(Qt::AlignRight);
    edits->addRow(
        makeLabel(QStringLiteral("LblPassword"), QStringLiteral("C&lave de acceso:"), m_password),
        m_password);
    edits->addRow(makeLabel(QStringLiteral("LblConfirmar"), QStringLiteral("Con&firmar la clave:"),
                            m_confirm),
                  m_confirm);

    m_mask = new QCheckBox(QStringLiteral("&Enmascarar la clave de acceso"), shader);
    m_mask->setObjectName(QStringLiteral("chbEnmascarar"));

    auto* shaderLayout = new QVBoxLayout(shader);
    shaderLayout->setContentsMargins(20, 16, 20, 16);
    shaderLayout->setSpacing(12);
    shaderLayout->addWidget(m_info);
    shaderLayout->addLayout(edits);
    shaderLayout->addWidget(m_mask);

    m_accept = dialogButton(QStringLiteral("BtnAceptar"), QStringLiteral("&Aceptar"), this);
    m_cancel = dialogButton(QStringLiteral("BtnCancelar"), QStringLiteral("&Cancelar"), this);
    m_accept->setDefault(true);
    layOutDialog(this, shader, m_accept, m_cancel, 20);

    connect(m_password, &QLineEdit::textChanged, this, [this] { Actualizar_Boton_Aceptar(); });
    connect(m_confirm, &QLineEdit::textChanged, this, [this] { Actualizar_Boton_Aceptar(); });
    // Unchecking the box shows both edits in clear, and checking it masks both again.
    connect(m_mask, &QCheckBox::toggled, this, [this](bool masked) { setMasked(masked); });
    connect(m_accept, &QPushButton::clicked, this, &TFormPalabraAcceso::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The password is hidden from whoever looks at the screen until the user asks to see it.
    m_mask->setChecked(true);
    // Called directly as well, because toggled fires only when the box's state actually changes.
    setMasked(true);
    Actualizar_Boton_Aceptar();
}

std::optional<SecretBytes> TFormPalabraAcceso::askNewPassword(QWidget* parent) {
    TFormPalabraAcceso form(parent);
    const bool accepted = form.exec() == QDialog::Accepted;
    // Converted at once; the edits and the copy read from them are cleared.
    QString password = form.Password();
    // Both edits are cleared before the result is known, so the typed text leaves the window on
    // cancel as well.
    form.m_password->clear();
    form.m_confirm->clear();
    // Reached on both paths, so the QString copy is consumed even when the password is thrown
    // away.
    SecretBytes secret = takeUtf8(password);
    if (!accepted)
        return std::nullopt;
    return secret;
}

QString TFormPalabraAcceso::Password() const {
    return m_password->text();
}

void TFormPalabraAcceso::accept() {
    // accept can be reached by ways other than the button, so the rule that both edits hold text
    // is enforced here too.
    if (!m_accept->isEnabled())
        return;
    // The rule and match checks come before the storability check, so a mismatch is reported
    // before any code-page problem.
    const PasswordChoice choice = validateNewPassword(m_password->text(), m_confirm->text());
    if (!choice.accepted) {
        // focusConfirmation sends the user to the confirmation edit when that is the one to
        // retype.
        warnAndRefocus(choice.focusConfirmation ? m_confirm : m_password, choice.warning);
        return;
    }
    if (const QString warning = unstorableWarning(m_password->text()); !warning.isEmpty()) {
        warnAndRefocus(m_password, warning);
        return;
    }
    QDialog::accept();
}

void TFormPalabraAcceso::warnAndRefocus(QLineEdit* edit, const QString& warning) {
    Mostrar_Aviso(QString(), warning, MessageKind::Warning);
    edit->setFocus(Qt::OtherFocusReason);
    // Selecting all lets the next keystrokes replace the wrong text.
    edit->selectAll();
}

void TFormPalabraAcceso::Actualizar_Boton_Aceptar() {
    m_accept->setEnabled(!m_password->text().isEmpty() && !m_confirm->text().isEmpty());
}

void TFormPalabraAcceso::setMasked(bool masked) {
    const QLineEdit::EchoMode mode = masked ? QLineEdit::Password : QLineEdit::Normal;
    m_password->setEchoMode(mode);
    m_confirm->setEchoMode(mode);
}

void TFormPalabraAcceso::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // What the user types first is the password.
    m_password->setFocus(Qt::OtherFocusReason);
}

std::optional<SecretBytes> WidgetNewPasswordEntry::ask() {
    QWidget* owner = QApplication::activeModalWidget();
    // An open modal dialog is preferred as the parent, so the new window stacks above it.
    // Otherwise the active window is used, which may be null.
    return TFormPalabraAcceso::askNewPassword(owner ? owner : QApplication::activeWindow());
}

} // namespace tovik
