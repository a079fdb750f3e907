/*
 * Shows a modal window that builds a random password from a length and four class choices and, on
 * "Copy to clipboard", copies it through copySecret and returns it. The constructor restores the
 * last choices from the options record, and done saves them back however the window closes, so
 * between those two points the controls hold all the state. Each generate click first settles the
 * length box, then passes settings() and the injected RandomSource to Generar_Password. The accept
 * button follows the generate button's enabled state and whether a password is shown. The password
 * edit is cleared in done and again in the destructor.
 */
#include "security/form_generador_passwords.h"

#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "security/generator_settings.h"
#include "security/secret_line_edit.h"
#include "shell/control_helpers.h"
#include "shell/dialog_look.h"
#include "shell/gradient_panel.h"
#include "util/clipboard.h"
#include "util/help.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace tovik {

namespace {

constexpr int kHelpContext = 435;
constexpr int kPasswordWidth = 320;

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// The length box: at most two digits; what is typed is settled when generating or leaving it.
QSpinBox* lengthBox(QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QStringLiteral("seNumCar"));
    box->setRange(kMinimumPasswordLength, kMaximumPasswordLength);
    // A typed number outside the range is pulled to the nearer bound instead of being rejected.
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    box->setAccelerated(true);
    // Room for four digits, plus 40 pixels for the arrows and frame.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 40);
    return box;
}

} // namespace

TFormGeneradorPasswords::TFormGeneradorPasswords(QWidget* parent,
                                                 std::unique_ptr<RandomSource> random)
    : QDialog(parent)
    , tFormBase(this)
    , m_random(random ? std::move(random) : std::make_unique<SystemRandom>()) {
    setObjectName(QStringLiteral("FormGeneradorPasswords"));
    setWindowTitle(tr("Password generator"));
    setProperty(kHelpContextProperty, kHelpContext);
    setModal(true);

    GradientPanel* panel = gradientPanel(this);
    m_length = lengthBox(panel);
    auto* lengthLabel = new QLabel(tr("&Number of characters"), panel);
    lengthLabel->setObjectName(QStringLiteral("LblNumCar"));
    lengthLabel->setBuddy(m_length);
    m_firstCapital =
        checkBox(QStringLiteral("chbLetraInicial"), tr("First character a capital &letter"), panel);
    m_letters =
        checkBox(QStringLiteral("chbAlfabeticos"), tr("Generate al&phabetic characters"), panel);
    m_digits = checkBox(QStringLiteral("chbNumericos"), tr("Generate n&umeric characters"), panel);
    m_special =
        checkBox(QStringLiteral("chbEspeciales"), tr("Generate &special characters"), panel);
    m_generate = new QPushButton(tr("&Generate password"), panel);
    m_generate->setObjectName(QStringLiteral("BtnGenerador"));
    m_password = new SecretLineEdit(panel);
    m_password->setObjectName(QStringLiteral("edPassword"));
    m_password->setReadOnly(true);
    m_password->setAccessibleName(tr("Generated password"));
    m_password->setMinimumWidth(kPasswordWidth);
    // Keyboard focus is set explicitly on the next line, after this call.
    Modo_Edicion_Control(m_password, 0, false);
    // Read-only, but a keyboard user can still reach the password to select it.
    m_password->setFocusPolicy(Qt::StrongFocus);

    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(lengthLabel);
    lengthRow->addWidget(m_length);
    lengthRow->addStretch();
    auto* generateRow = new QHBoxLayout;
    generateRow->addWidget(m_generate);
    generateRow->addWidget(m_password, 1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(20, 16, 20, 16);
    panelLayout->addLayout(lengthRow);
    for (QCheckBox* box : {m_firstCapital, m_letters, m_digits, m_special})
        panelLayout->addWidget(box);
    panelLayout->addSpacing(8);
    panelLayout->addLayout(generateRow);

    m_accept = dialogButton(QStringLiteral("BtnAceptar"), tr("Copy to clipbo&ard"), this);
    m_cancel = dialogButton(QStringLiteral("BtnCancelar"), tr("&Cancel"), this);
    // With neither button auto-default and Generate as the default, Enter makes a new password and
    // does not copy or close.
    m_accept->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    m_generate->setDefault(true);
    layOutDialog(this, panel, m_accept, m_cancel, 20);

    for (QCheckBox* box : {m_firstCapital, m_letters, m_digits, m_special})
        connect(box, &QCheckBox::clicked, this, [this] { Actualizar_Boton_Aceptar(); });
    connect(m_length, &QSpinBox::editingFinished, this, [this] { settleLength(); });
    connect(m_generate, &QPushButton::clicked, this, [this] { BtnGeneradorClick(); });
    connect(m_accept, &QPushButton::clicked, this, [this] { BtnAceptarClick(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Restore the choices first, then compute the button states from them.
    showSettings(generatorSettingsToShow(optionsRecord()));
    Actualizar_Boton_Aceptar();
}

TFormGeneradorPasswords::~TFormGeneradorPasswords() {
    // The edit holds the password in clear, so it is emptied before the widgets go.
    m_password->clear();
}

GeneratorSettings TFormGeneradorPasswords::settings() const {
    GeneratorSettings settings;
    settings.length = m_length->value();
    settings.firstCapital = m_firstCapital->isChecked();
    settings.letters = m_letters->isChecked();
    settings.digits = m_digits->isChecked();
    settings.special = m_special->isChecked();
    return settings;
}

void TFormGeneradorPasswords::showSettings(const GeneratorSettings& settings) {
    // A saved length from an older or edited options record is forced into the box's range before
    // it is shown.
    m_length->setValue(clampPasswordLength(settings.length));
    m_firstCapital->setChecked(settings.firstCapital);
    m_letters->setChecked(settings.letters);
    m_digits->setChecked(settings.digits);
    m_special->setChecked(settings.special);
}

// The password in a fixed-width face at the size of the user's fonts, so that look-alike
// characters (l, 1, I, O, 0) can be told apart.
void TFormGeneradorPasswords::Aplicar_Apariencia() {
    tFormBase::Aplicar_Apariencia();
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Takes the larger of the edit's size and the system fixed font's size, plus one point. For
    // example, a 9 pt edit and a 10 pt fixed font give 11 pt.
    fixed.setPointSizeF(std::max(m_password->font().pointSizeF(), fixed.pointSizeF()) + 1);
    fixed.setBold(false);
    m_password->setFont(fixed);
}

void TFormGeneradorPasswords::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // With Generate focused, Enter right after opening makes the first password.
    m_generate->setFocus(Qt::OtherFocusReason);
}

void TFormGeneradorPasswords::Actualizar_Boton_Aceptar() {
    m_generate->setEnabled(canGeneratePassword(settings()));
    // Copy is offered only when a password is shown and the current settings still allow
    // generation, so changing the choices into an unusable set disables it even while an old
    // password is displayed.
    m_accept->setEnabled(m_generate->isEnabled() && !m_password->text().isEmpty());
}

void TFormGeneradorPasswords::settleLength() {
    // cleanText is the box's text without prefix or suffix. The box may still hold unfinished
    // typing that value() does not reflect.
    const QString typed = m_length->cleanText().trimmed();
    if (typed.isEmpty()) {
        m_length->setValue(kDefaultPasswordLength);
        return;
    }
    bool isNumber = false;
    const int length = typed.toInt(&isNumber);
    // Non-numeric text keeps the last valid value. A number is clamped, so a value above
    // kMaximumPasswordLength becomes that maximum.
    m_length->setValue(isNumber ? clampPasswordLength(length) : m_length->value());
}

void TFormGeneradorPasswords::BtnGeneradorClick() {
    // Settled first, so a length typed but not yet confirmed is the one used.
    settleLength();
    Result<QString> password = Generar_Password(settings(), *m_random);
    if (!password) {
        // On failure the previous password, if any, stays in the edit.
        reportFailure(password.failure(), tr("The password could not be generated."));
        return;
    }
    m_password->setText(*password);
    Actualizar_Boton_Aceptar();
}

void TFormGeneradorPasswords::BtnAceptarClick() {
    if (m_password->text().isEmpty())
        return;
    // Kept after the edit is cleared in done, so the caller can still read it through
    // copiedPassword.
    m_copied = m_password->text();
    copySecret(m_copied);
    accept();
}

// The choices are remembered whichever way the window closes.
void TFormGeneradorPasswords::done(int result) {
    // Overriding done covers accept, reject and the close button alike. The length is settled
    // before saving so that typed text is stored as a valid value.
    settleLength();
    saveGeneratorSettings(optionsRecord(), settings());
    m_password->clear();
    QDialog::done(result);
}

std::optional<QString> Generar_Password(QWidget* parent) {
    // The window lives on the stack only for this call, so the password leaves with it once
    // copiedPassword has been returned.
    TFormGeneradorPasswords window(parent);
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.copiedPassword();
}

} // namespace tovik
