/*
 * One dialog serves three jobs on a config row, chosen by ConfigEditMode. In Add mode the name is
 * an editable combo fed by a ConfigNaming: begin() starts it, typeName() adds provisional rows for
 * typed names, confirm() settles the choice, and done() always calls end(). In the other modes a
 * line edit and the notes are loaded from the table's current row. BtnAceptarClick runs the mode's
 * action and accepts only when it succeeds, and reject asks before changes are dropped.
 * Editar_Config runs the dialog modally and hands back the saved row id.
 */
#include "grids/form_editar_config.h"

#include "engine/table.h"
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "options/translation.h"
#include "shell/dialog_look.h"
#include "util/record_questions.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tovik::grids {

TFormEditarConfig::TFormEditarConfig(ConfigEditMode mode, engine::Table& table,
                                     const QString& formName, int user,
                                     const QString& componentName, QWidget* parent)
    : QDialog(parent)
    , tFormBase(this)
    , m_mode(mode)
    , m_table(table) {
    setObjectName(QStringLiteral("FormEditarConfig"));
    setWindowTitle(configEditorCaption(mode, table.copyOnAppend));
    setProperty(kDynamicTextProperty, true); // the caption says what the mode does
    setModal(true);

    auto* fields = new QFormLayout;
    // Add mode chooses among the names ConfigNaming lists, so it uses an editable combo that
    // inserts nothing itself; fillNames refills the list from the naming.
    if (mode == ConfigEditMode::Add) {
        m_naming = std::make_unique<ConfigNaming>(table, formName, user, componentName);
        m_names = new QComboBox(this);
        m_names->setObjectName(QStringLiteral("cbNombre"));
        m_names->setEditable(true);
        m_names->setInsertPolicy(QComboBox::NoInsert);
        fields->addRow(tr("Name"), m_names);
        fields->labelForField(m_names)->setObjectName(QStringLiteral("LblNombre"));
    } else {
        m_name = new QLineEdit(this);
        m_name->setObjectName(QStringLiteral("edNombre"));
        // Names typed here are limited to 100 characters.
        m_name->setMaxLength(100);
        fields->addRow(tr("Name"), m_name);
        fields->labelForField(m_name)->setObjectName(QStringLiteral("LblNombre"));
    }
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("edNotas"));
    fields->addRow(tr("Notes"), m_notes);
    fields->labelForField(m_notes)->setObjectName(QStringLiteral("LblNotas"));

    m_accept = dialogButton(QStringLiteral("BtnAceptar"), QStringLiteral("&Aceptar"), this);
    m_cancel = dialogButton(QStringLiteral("BtnCancelar"), QStringLiteral("&Cancelar"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_accept, &QPushButton::clicked, this, &TFormEditarConfig::BtnAceptarClick);
    connect(m_cancel, &QPushButton::clicked, this, &TFormEditarConfig::reject);

    if (m_naming) {
        if (auto begun = m_naming->begin(); !begun)
            reportFailure(begun.failure(), windowTitle());
        fillNames();
        // The combo starts blank even when names exist, so the accept button starts disabled.
        m_names->setCurrentText(QString());
        connect(m_names, &QComboBox::editTextChanged, this,
                &TFormEditarConfig::Actualizar_Boton_Aceptar);
        // A typed name gets its provisional row only when editing finishes, not on every
        // keystroke.
        connect(m_names->lineEdit(), &QLineEdit::editingFinished, this,
                &TFormEditarConfig::nameTyped);
    } else {
        m_name->setText(table.text(u"sNombre"));
        m_notes->setPlainText(table.text(u"mNotas"));
        connect(m_name, &QLineEdit::textChanged, this,
                &TFormEditarConfig::Actualizar_Boton_Aceptar);
    }
    // Delete mode makes the fields read-only; in Add mode m_name is null, so only the notes are
    // made read-only there.
    const bool readOnly = mode == ConfigEditMode::Delete;
    if (m_name)
        m_name->setReadOnly(readOnly);
    m_notes->setReadOnly(readOnly);
    // The starting texts are recorded after loading, so changed() compares against the row's
    // values, or against blanks in Add mode.
    m_initialName = chosenName();
    m_initialNotes = m_notes->toPlainText();
    Actualizar_Boton_Aceptar();
}

TFormEditarConfig::~TFormEditarConfig() = default;

QString TFormEditarConfig::chosenName() const {
    // Trimmed, so a name of only spaces counts as empty and keeps the accept button disabled.
    return (m_names ? m_names->currentText() : m_name->text()).trimmed();
}

bool TFormEditarConfig::changed() const {
    // Delete mode never counts as changed, so cancelling a delete asks nothing.
    return m_mode != ConfigEditMode::Delete &&
           (chosenName() != m_initialName || m_notes->toPlainText() != m_initialNotes);
}

void TFormEditarConfig::Actualizar_Boton_Aceptar() {
    m_accept->setEnabled(!chosenName().isEmpty());
}

void TFormEditarConfig::fillNames() {
    const QString typed = m_names->currentText();
    // Blocking the combo's signals keeps clear and addItems from firing editTextChanged; the text
    // the user had typed is then put back.
    m_names->blockSignals(true);
    m_names->clear();
    m_names->addItems(m_naming->names());
    m_names->setCurrentText(typed);
    m_names->blockSignals(false);
}

// A new name gets its provisional row, so that the list offers it from now on.
void TFormEditarConfig::nameTyped() {
    if (!m_naming || chosenName().isEmpty())
        return;
    if (auto typed = m_naming->typeName(chosenName(), m_notes->toPlainText()); !typed)
        reportFailure(typed.failure(), windowTitle());
    fillNames();
}

void TFormEditarConfig::BtnAceptarClick() {
    // Taking focus first makes a line edit still being typed in emit editingFinished, so in Add
    // mode nameTyped runs before confirm.
    m_accept->setFocus();
    switch (m_mode) {
    case ConfigEditMode::Edit:
        if (auto saved = renameConfig(m_table, chosenName(), m_notes->toPlainText()); !saved) {
            reportFailure(saved.failure(), windowTitle());
            return;
        }
        break;
    case ConfigEditMode::Add: {
        Result<bool> saved = m_naming->confirm(chosenName(), m_notes->toPlainText());
        if (!saved) {
            reportFailure(saved.failure(), windowTitle());
            return;
        }
        // A false result without a failure means the name was not accepted; the dialog stays open
        // with focus back on the name.
        if (!*saved) {
            m_names->setFocus();
            return;
        }
        // Only a confirmed Add records a row id; the other modes leave it at 0.
        m_savedRowId = m_naming->rowId();
        break;
    }
    case ConfigEditMode::Delete: {
        Result<bool> deleted = deleteConfig(m_table);
        if (!deleted)
            reportFailure(deleted.failure(), windowTitle());
        // A failed or declined delete leaves the dialog open.
        if (!deleted || !*deleted)
            return;
        break;
    }
    }
    accept();
}

void TFormEditarConfig::reject() {
    // An unchanged dialog closes at once; a changed one closes only when the user agrees to drop
    // the changes.
    if (changed() && !Confirmar_Cancelar_Cambios())
        return;
    QDialog::reject();
}

void TFormEditarConfig::done(int result) {
    // Confirmed or not, the provisional rows of the names typed go.
    if (m_naming)
        m_naming->end();
    QDialog::done(result);
}

bool Editar_Config(ConfigEditMode mode, engine::Table& table, const QString& formName, int user,
                   const QString& componentName, QWidget* parent, qint64* savedRowId) {
    // With the option off, Delete skips the window and deletes at once; the result is true only
    // when the delete ran and reported true.
    if (mode == ConfigEditMode::Delete && !optionsRecord().get(opt::fVerRegBorrar)) {
        Result<bool> deleted = deleteConfig(table);
        if (!deleted)
            reportFailure(deleted.failure());
        return deleted && *deleted;
    }
    TFormEditarConfig dialog(mode, table, formName, user, componentName, parent);
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    // Written even after a cancel, when it is 0 unless an Add was confirmed.
    if (savedRowId)
        *savedRowId = dialog.savedRowId();
    return confirmed;
}

} // namespace tovik::grids
