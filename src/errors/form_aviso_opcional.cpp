/*
 * Builds and shows the optional-warning window: a framed message with a warning icon, a check box
 * for "don't show again" and two buttons whose captions come from the warning.
 * WidgetOptionalWarnings::show makes the form over the active modal or active window and runs it
 * with exec. It then reads chosenAnswer, which must come after exec because it reads result(). The
 * default button is chosen by cancelIsDefault, and it also takes the focus when the window shows.
 */
#include "errors/form_aviso_opcional.h"

#include "errors/form_avisos.h"
#include "options/translation.h"
#include "shell/dialog_look.h"
#include "shell/gradient_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tovik {

namespace {

constexpr int kMessageWidth = 420;

// Prefers the active modal dialog over the active window, so the warning stacks above a dialog
// already open; when neither exists the form has no parent.
QWidget* currentOwner() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// A caption "Save" with suffix "Draft" gives the title "Save - Draft"; an empty suffix leaves the
// caption as it is.
QString captionOf(const OptionalWarning& warning) {
    if (warning.captionSuffix.isEmpty())
        return warning.caption;
    return warning.caption + QStringLiteral(" - ") + warning.captionSuffix;
}

} // namespace

TFormAvisoOpcional::TFormAvisoOpcional(const OptionalWarning& warning, QWidget* parent)
    : QDialog(parent)
    , tFormBase(this) {
    setObjectName(QStringLiteral("FormAvisoOpcional"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(captionOf(warning));
    // The warning brings its own words; only the check box is the window's own.
    setProperty(kDynamicTextProperty, true);

    GradientPanel* shader = gradientPanel(this);
    m_group = new QGroupBox(QStringLiteral(" %1 ").arg(warning.groupTitle), shader);
    m_group->setObjectName(QStringLiteral("GroupBox"));
    m_group->setProperty(kDynamicTextProperty, true);
    QLabel* icon = messageIcon(QStyle::SP_MessageBoxWarning, m_group);
    m_message = messageLabel(QStringLiteral("LblMensaje"), displayedText(warning.message),
                             kMessageWidth, m_group);
    auto* groupLayout = new QHBoxLayout(m_group);
    groupLayout->setContentsMargins(12, 12, 12, 12);
    groupLayout->setSpacing(12);
    groupLayout->addWidget(icon, 0, Qt::AlignTop);
    groupLayout->addWidget(m_message);

    // An empty caption in the warning falls back to the built-in Spanish one, whose & marks its
    // mnemonic letter.
    const QString dontShowCaption = warning.dontShowCaption.isEmpty()
                                        ? QStringLiteral("No &volver a mostrar este mensaje")
                                        : warning.dontShowCaption;
    m_dontShow = new QCheckBox(dontShowCaption, shader);
    m_dontShow->setObjectName(QStringLiteral("chbNoMostrarMensaje"));
    m_dontShow->setChecked(false);
    // The box is hidden rather than left out when not offered; chosenAnswer tests isHidden, so a
    // hidden box never reports dontShowAgain.
    m_dontShow->setVisible(warning.offerDontShow);

    auto* shaderLayout = new QVBoxLayout(shader);
    shaderLayout->setContentsMargins(12, 12, 12, 10);
    shaderLayout->setSpacing(8);
    shaderLayout->addWidget(m_group);
    shaderLayout->addWidget(m_dontShow);

    m_accept = dialogButton(QStringLiteral("BtnAceptar"), warning.acceptCaption, this);
    m_cancel = dialogButton(QStringLiteral("BtnCancelar"), warning.cancelCaption, this);
    // Exactly one of the two buttons is the default, picked by cancelIsDefault.
    m_accept->setDefault(!warning.cancelIsDefault);
    m_cancel->setDefault(warning.cancelIsDefault);
    m_message->setProperty(kDynamicTextProperty, true);
    m_accept->setProperty(kDynamicTextProperty, true);
    m_cancel->setProperty(kDynamicTextProperty, true);
    layOutDialog(this, shader, m_accept, m_cancel, 40);

    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

OptionalWarningAnswer TFormAvisoOpcional::chosenAnswer() const {
    // Only QDialog::Accepted counts as accepted, so closing with Esc or the close box answers no;
    // the check box counts only while it is not hidden.
    return {result() == QDialog::Accepted, !m_dontShow->isHidden() && m_dontShow->isChecked()};
}

QPushButton* TFormAvisoOpcional::defaultChoiceButton() const {
    return m_cancel->isDefault() ? m_cancel : m_accept;
}

void TFormAvisoOpcional::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus is set after the base showEvent and goes to the same button that Enter triggers.
    defaultChoiceButton()->setFocus(Qt::OtherFocusReason);
}

OptionalWarningAnswer WidgetOptionalWarnings::show(const OptionalWarning& warning) {
    TFormAvisoOpcional form(warning, currentOwner());
    // exec blocks until the form closes; the form lives on the stack, so its answer is read before
    // it is destroyed.
    form.exec();
    return form.chosenAnswer();
}

} // namespace tovik
