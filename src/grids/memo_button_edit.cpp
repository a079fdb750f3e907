/*
 * Builds a memo editor: a frameless plain-text edit with a small tool button beside it, plus the
 * modal dialog that button can open. The widget forwards focus and text changes from its inner
 * edit. A click on the button emits buttonClicked first, and only while m_opensLarger is set does
 * it then run the dialog. The dialog gets a copy of the current text and the read-only flag, and
 * its text is written back only when it is accepted and the widget is still editable.
 */
#include "grids/memo_button_edit.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovik::grids {

namespace {

// Starting size of the larger window, applied once in the dialog's constructor; the user can still
// resize it afterwards.
constexpr QSize kLargerSize(560, 380);

} // namespace

MemoButtonEdit::MemoButtonEdit(QWidget* parent)
    : QWidget(parent)
    , m_edit(new QPlainTextEdit(this))
    , m_button(new QToolButton(this)) {
    m_edit->setObjectName(QStringLiteral("MemoEdit"));
    m_edit->setFrameShape(QFrame::NoFrame);
    // Tab moves focus on instead of inserting a tab character, so the widget behaves like a single
    // field among others.
    m_edit->setTabChangesFocus(true);
    m_button->setObjectName(QStringLiteral("MemoButton"));
    m_button->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_button->setToolTip(tr("Open the text in a larger window"));
    m_button->setAutoRaise(true);
    // The button never takes focus, so clicking it leaves keyboard focus in the text.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button, 0, Qt::AlignTop);
    setFocusProxy(m_edit);
    setAutoFillBackground(true);

    // textChanged also fires for setPlainText, so textEdited follows setText and an accepted
    // larger editor, not only typing.
    connect(m_edit, &QPlainTextEdit::textChanged, this, &MemoButtonEdit::textEdited);
    connect(m_button, &QToolButton::clicked, this, [this] {
        // The signal comes before the dialog, so a listener runs even when the larger window is
        // switched off.
        Q_EMIT buttonClicked();
        if (m_opensLarger)
            openLargerEditor();
    });
}

QString MemoButtonEdit::text() const {
    return m_edit->toPlainText();
}

void MemoButtonEdit::setText(const QString& text) {
    m_edit->setPlainText(text);
}

void MemoButtonEdit::setReadOnly(bool readOnly) {
    m_edit->setReadOnly(readOnly);
}

bool MemoButtonEdit::isReadOnly() const {
    return m_edit->isReadOnly();
}

bool MemoButtonEdit::openLargerEditor() {
    MemoDialog dialog(m_title, text(), isReadOnly(), this);
    // Cancel, Close or a read-only widget leave the text untouched and return false; isReadOnly is
    // read again after exec returns.
    if (dialog.exec() != QDialog::Accepted || isReadOnly())
        return false;
    setText(dialog.text());
    m_edit->setFocus();
    return true;
}

MemoDialog::MemoDialog(const QString& title, const QString& text, bool readOnly, QWidget* parent)
    : QDialog(parent)
    , m_edit(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("MemoDialog"));
    setWindowTitle(title);
    m_edit->setObjectName(QStringLiteral("MemoText"));
    m_edit->setPlainText(text);
    m_edit->setReadOnly(readOnly);
    auto* buttons = new QDialogButtonBox(
        readOnly ? QDialogButtonBox::Close : QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit, 1);
    layout->addWidget(buttons);
    resize(kLargerSize);
}

QString MemoDialog::text() const {
    return m_edit->toPlainText();
}

} // namespace tovik::grids
