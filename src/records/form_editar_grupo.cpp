/*
 * Builds and runs the modal editor of a look-up row, and its groups variant. Editar maps the mode
 * number, refuses a closed table or, outside New, an empty one, and then either deletes at once
 * when the options hide the record, or starts the row through beginLookupEdit, fills the boxes in
 * prepareFields and runs exec. showEvent finishes the set-up once per call and sets m_ready, which
 * the text-change handlers wait for before checking OK. BtnAceptarClick deletes or posts through
 * the logic functions, and done always cancels the table, so no row stays in edit or insert state
 * after the dialog closes.
 */
#include "records/form_editar_grupo.h"

#include "data/catalogue.h"
#include "data/memo_controls.h"
#include "engine/data_set.h"
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "options/translation.h"
#include "shell/control_helpers.h"
#include "shell/dialog_look.h"
#include "shell/gradient_panel.h"
#include "util/help.h"
#include "util/record_questions.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tovik {

namespace {

constexpr int kHelpContext = 515;
constexpr int kNameWidth = 300;
constexpr int kNotesHeight = 120;
const QString kNameField = QStringLiteral("sNombre");
const QString kNotesField = QStringLiteral("mNotas");
// The panel of a record about to be deleted: a pale red that says so before the question does.
const QColor kDeletingColour(0xFF, 0xE4, 0xE1);

} // namespace

LookupEditor::LookupEditor(engine::DataSet& table, int function, bool withNotes, QWidget* parent)
    : QDialog(parent)
    , tFormBase(this)
    , m_table(table)
    , m_function(function) {
    setProperty(kHelpContextProperty, kHelpContext);
    setProperty(kDynamicTextProperty, true); // the caption says what the mode does
    setModal(true);

    auto* panel = gradientPanel(this);
    m_panel = panel;
    auto* fields = new QFormLayout(panel);
    fields->setContentsMargins(20, 16, 20, 16);
    m_name = new QLineEdit(panel);
    m_name->setObjectName(QStringLiteral("edNombre"));
    m_name->setMinimumWidth(kNameWidth);
    // The box takes no more characters than the field holds; a field that is not found, or has no
    // size, leaves the length free.
    if (const engine::Field* field = table.field(kNameField); field && field->size > 0)
        m_name->setMaxLength(field->size);
    auto* nameLabel = new QLabel(tr("&Name"), panel);
    nameLabel->setObjectName(QStringLiteral("LblNombre"));
    nameLabel->setBuddy(m_name);
    fields->addRow(nameLabel, m_name);
    // Countries are built without notes, so m_notes stays null and every later use checks it.
    if (withNotes) {
        m_notes = new QPlainTextEdit(panel);
        m_notes->setObjectName(QStringLiteral("mNotas"));
        m_notes->setMinimumHeight(kNotesHeight);
        m_notes->setTabChangesFocus(true);
        auto* notesLabel = new QLabel(tr("N&otes"), panel);
        notesLabel->setObjectName(QStringLiteral("LblNotas"));
        notesLabel->setBuddy(m_notes);
        fields->addRow(notesLabel, m_notes);
        // m_ready is false while prepareFields fills the boxes, so text set from the record does
        // not run the check; showEvent runs it once set-up ends.
        connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
            if (m_ready)
                Actualizar_Boton_Aceptar();
        });
    }

    m_accept = dialogButton(QStringLiteral("BtnAceptar"), tr("&OK"), this);
    m_cancel = dialogButton(QStringLiteral("BtnCancelar"), tr("&Cancel"), this);
    m_accept->setDefault(true);
    // OK starts off; Actualizar_Boton_Aceptar turns it on once the dialog is shown and the name is
    // accepted.
    m_accept->setEnabled(false);
    layOutDialog(this, panel, m_accept, m_cancel, 20);

    connect(m_name, &QLineEdit::textChanged, this, [this] {
        if (m_ready)
            Actualizar_Boton_Aceptar();
    });
    connect(m_accept, &QPushButton::clicked, this, [this] { BtnAceptarClick(); });
    // Cancel goes through the overridden reject, which asks before dropping changes.
    connect(m_cancel, &QPushButton::clicked, this, &LookupEditor::reject);
}

LookupEditor::~LookupEditor() = default;

QString LookupEditor::typedName() const {
    return m_name->text();
}

std::optional<QString> LookupEditor::typedNotes() const {
    if (!m_notes)
        return std::nullopt;
    return m_notes->toPlainText();
}

// True when the name or the notes differ from what prepareFields recorded as the start; without
// notes only the name counts.
bool LookupEditor::changed() const {
    if (typedName() != m_initialName)
        return true;
    return m_notes && m_notes->toPlainText() != m_initialNotes;
}

bool LookupEditor::Editar(int modeNumber, const QString& name) {
    const std::optional<LookupEditMode> mode = lookupEditMode(modeNumber);
    // An unknown mode number or a closed table ends the call with false and nothing shown.
    if (!mode || !m_table.isOpen())
        return false;
    // Edit and Delete need a current row; New can start on an empty table.
    if (*mode != LookupEditMode::New && m_table.isEmpty())
        return false;
    m_mode = *mode;
    // The dialog is reused from call to call, so OK and the set-up flag are reset here.
    m_ready = false;
    m_accept->setEnabled(false);
    // The function's singular in lower case, used in the failure sentences.
    const QString what = functionName(m_function, false).trimmed().toLower();
    // When the options say not to show a record about to be deleted, the deletion runs here and no
    // dialog opens; a No at the confirmation also returns false.
    if (m_mode == LookupEditMode::Delete && !optionsRecord().get(opt::fVerRegBorrar)) {
        Result<bool> deleted = deleteLookupRecord(m_table, m_table.text(kNameField));
        if (!deleted)
            reportFailure(deleted.failure(),
                          QStringLiteral("The %1 could not be deleted.").arg(what));
        return deleted && *deleted;
    }
    // The caption reads copyOnAppend, which the groups window turns on only around a copy, so New
    // with it on is titled Copy.
    setWindowTitle(lookupEditorCaption(m_mode, m_table.copyOnAppend, m_function));
    // On failure the row is cancelled, so the table is not left half in edit or insert state.
    if (auto begun = beginLookupEdit(m_table, m_mode, m_function, name); !begun) {
        m_table.cancel();
        reportFailure(begun.failure(), QStringLiteral("The %1 could not be changed.").arg(what));
        return false;
    }
    prepareFields(m_mode);
    // True only when BtnAceptarClick accepted after a post or a deletion that went through.
    return exec() == QDialog::Accepted;
}

void LookupEditor::prepareFields(LookupEditMode mode) {
    m_name->setText(m_table.text(kNameField));
    if (m_notes)
        m_notes->setPlainText(m_table.text(kNotesField));
    // What the user sees as the start: a name handed in for a new row is already a change.
    m_initialName = mode == LookupEditMode::New ? QString() : m_name->text();
    // Example: New with a name handed in shows that name but keeps m_initialName empty, so
    // changed() is true and Cancel asks.
    m_initialNotes = mode == LookupEditMode::New || !m_notes ? QString() : m_notes->toPlainText();
    const bool deleting = mode == LookupEditMode::Delete;
    // Deleting passes 0 and editing 1; the boxes are then enabled or disabled explicitly as well.
    Modo_Edicion_Controles(m_panel, deleting ? 0 : 1, false);
    m_name->setEnabled(!deleting);
    if (m_notes)
        m_notes->setEnabled(!deleting);
    // The palette is set in both cases, so a delete's red is removed again on the next call of the
    // reused dialog.
    QPalette look = m_panel->palette();
    if (deleting)
        look.setColor(QPalette::Window, kDeletingColour);
    m_panel->setPalette(look);
    m_panel->setAutoFillBackground(deleting);
}

void LookupEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A second show within the same call skips the set-up; done clears m_ready for the next call.
    if (m_ready)
        return;
    if (m_mode != LookupEditMode::Delete) {
        m_name->setFocus(Qt::OtherFocusReason);
        m_name->selectAll();
    }
    if (m_notes)
        Preparar_Memo({m_notes, &m_table, kNotesField, m_function});
    m_ready = true;
    // In Edit OK stays off until something is typed; New and Delete are checked now, which turns
    // OK on for a delete or for a handed-in name.
    if (m_mode != LookupEditMode::Edit)
        Actualizar_Boton_Aceptar();
}

void LookupEditor::Actualizar_Boton_Aceptar() {
    // A delete has nothing to validate, so OK is always on for it.
    if (m_mode == LookupEditMode::Delete) {
        m_accept->setEnabled(true);
        return;
    }
    m_accept->setEnabled(lookupNameAccepted(typedName()));
}

void LookupEditor::BtnAceptarClick() {
    // Taking the focus first ends the editing of the box that had it before its value is read.
    m_accept->setFocus(Qt::OtherFocusReason);
    const QString what = functionName(m_function, false).trimmed().toLower();
    if (m_mode == LookupEditMode::Delete) {
        // The confirmation names what the box shows, which in Delete is the row's name set by
        // prepareFields.
        Result<bool> deleted = deleteLookupRecord(m_table, typedName());
        if (!deleted)
            reportFailure(deleted.failure(),
                          QStringLiteral("The %1 could not be deleted.").arg(what));
        if (deleted && *deleted)
            accept();
        return;
    }
    // A name of only spaces leaves the dialog open without a message.
    if (!lookupNameAccepted(typedName()))
        return;
    // postLookupRecord cleans the name with storedName; notes go in only when this editor has a
    // notes box.
    if (auto posted = postLookupRecord(m_table, typedName(), typedNotes()); !posted) {
        // The row keeps what was typed: the user corrects it here instead of losing it.
        reportFailure(posted.failure(),
                      postFailureSentence(posted.failure(), m_function, typedName()));
        // Focus and selection go back to the name, so a duplicate can be typed over at once.
        m_name->setFocus(Qt::OtherFocusReason);
        m_name->selectAll();
        return;
    }
    accept();
}

void LookupEditor::reject() {
    // Example: New with nothing typed leaves the name empty, changed() false and OK off, so Cancel
    // closes without asking; Delete never asks.
    const bool pending = m_mode != LookupEditMode::Delete && (changed() || m_accept->isEnabled());
    if (pending && !Confirmar_Cancelar_Cambios())
        return;
    QDialog::reject();
}

void LookupEditor::done(int result) {
    m_table.cancel(); // nothing to do after a post; pending changes otherwise
    // Clearing m_ready makes the next call's showEvent run its set-up again.
    m_ready = false;
    QDialog::done(result);
}

// Groups are the variant built with notes.
TFormEditarGrupo::TFormEditarGrupo(engine::DataSet& groups, int function, QWidget* parent)
    : LookupEditor(groups, function, true, parent) {
    setObjectName(QStringLiteral("FormEditarGrupo"));
}

} // namespace tovik
