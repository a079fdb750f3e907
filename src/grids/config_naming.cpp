/*
 * Holds the decisions of the configuration editor apart from its window: the captions of its
 * modes, renaming and deleting the current row, and the naming of a new configuration.
 * ConfigNaming works on two tables. One is the editor's table, where begin() appends the new row.
 * The other is a private list table filtered to this user's named configurations of one form and
 * component. typeName() posts a provisional row (fBorrar true) to the list and then edits that row
 * in the editor's table, and confirm() clears the flag and posts it. end() also runs from the
 * destructor; it cancels any pending change and deletes every row still flagged.
 */
#include "grids/config_naming.h"

#include "data/catalogue.h"
#include "engine/engine_codes.h"
#include "engine/sql_dialect.h"
#include "engine/table.h"
#include "errors/error_reporter.h"
#include "grids/config_store.h"
#include "options/options_store.h"
#include "util/message_dialogs.h"
#include "util/record_questions.h"

namespace tovik::grids {

namespace {

const QString kTitle = QStringLiteral("Table configuration");

// Names match whatever their letter case, so "Grid" and "grid" count as one name, both in
// isNamed() and in the provisional-row test of confirm().
bool sameName(const QVariant& stored, const QString& name) {
    return stored.toString().compare(name, Qt::CaseInsensitive) == 0;
}

// Shown at once; the failure handed back is not shown again.
Failure locateNotFound() {
    const QString text = QStringLiteral("Error: Locate no encontrado");
    Mostrar_Aviso(QStringLiteral("Error"), text, MessageKind::Error);
    return fail(text, engine::kDroppedQuietly);
}

} // namespace

// The lower-cased title follows the verb; for example, Add with copyOnAppend gives "Copy table
// configuration". The last return is reached only for a value outside the three enumerators.
QString configEditorCaption(ConfigEditMode mode, bool copyOnAppend) {
    const QString title = kTitle.toLower();
    switch (mode) {
    case ConfigEditMode::Edit:
        return QStringLiteral("Edit ") + title;
    case ConfigEditMode::Add:
        return (copyOnAppend ? QStringLiteral("Copy ") : QStringLiteral("Add ")) + title;
    case ConfigEditMode::Delete:
        return QStringLiteral("Delete ") + title;
    }
    return title;
}

// A name of only blanks is refused before the row is touched. Once edit() has succeeded, every
// failing step cancels the edit, so no half-changed row stays in Edit state.
Result<void> renameConfig(engine::DataSet& table, const QString& name, const QString& notes) {
    if (name.trimmed().isEmpty())
        return fail(QStringLiteral("A table configuration needs a name."));
    if (auto edited = table.edit(); !edited)
        return edited;
    if (auto set = table.setValue(QStringLiteral("sNombre"), name); !set) {
        table.cancel();
        return set;
    }
    if (auto set = table.setValue(QStringLiteral("mNotas"), notes); !set) {
        table.cancel();
        return set;
    }
    Result<void> posted = table.post();
    if (!posted)
        table.cancel();
    return posted;
}

// An empty table gives false, and so does a declined question. The question is asked only when the
// fConfirmarBorrar option is set, and it shows the row's sNombre. A failed remove comes back as a
// failure, not as false.
Result<bool> deleteConfig(engine::DataSet& table) {
    if (table.isEmpty())
        return false;
    if (optionsRecord().get(opt::fConfirmarBorrar) &&
        !Confirmar_Borrar_Registro(table.text(QStringLiteral("sNombre"))))
        return false;
    if (auto removed = table.remove(); !removed)
        return removed.failure();
    return true;
}

ConfigNaming::ConfigNaming(engine::Table& table, QString formName, int user, QString componentName)
    : m_table(table)
    , m_form(std::move(formName))
    , m_user(user)
    , m_component(std::move(componentName)) {}

// Ending here means that provisional rows are deleted even when the owner never calls end().
ConfigNaming::~ConfigNaming() {
    end();
}

QString namedConfigFilter(int user, const QString& formName, const QString& componentName) {
    return QStringLiteral("pUsuario = %1 and sForm = %2 and sComponente = %3 and fUsuario")
        .arg(QString::number(user), engine::sqlQuote(formName), engine::sqlQuote(componentName));
}

// The list sees only this user's named configurations (fUsuario) of this form and component,
// provisional ones included. A second call replaces the earlier list table. The editor's table is
// opened only if it is closed, and then the new row is appended.
Result<void> ConfigNaming::begin() {
    m_list = std::make_unique<engine::Table>(*m_table.database(), kBdConfig);
    m_list->objectName = QStringLiteral("TblConfigAux");
    m_list->setFilter(listFilter());
    m_list->setFiltered(true);
    if (auto opened = m_list->open(); !opened)
        return opened;
    if (!m_table.isOpen()) {
        if (auto opened = m_table.open(); !opened)
            return opened;
    }
    return m_table.append();
}

// Stays empty until begin() has opened the list. Names come in the list's row order and are not
// deduplicated.
QStringList ConfigNaming::names() const {
    QStringList names;
    if (!m_list || !m_list->isOpen())
        return names;
    const int field = m_list->fieldIndex(u"sNombre");
    for (int row = 0; row < m_list->recordCount(); ++row)
        names.append(m_list->valueAt(row, field).toString());
    return names;
}

// provisional chooses which rows count: true matches only rows still flagged fBorrar, and false
// matches only saved ones. A name can therefore be found under one flag and not under the other.
bool ConfigNaming::isNamed(const QString& name, bool provisional) const {
    if (!m_list || !m_list->isOpen())
        return false;
    const int nameField = m_list->fieldIndex(u"sNombre");
    const int flagField = m_list->fieldIndex(u"fBorrar");
    for (int row = 0; row < m_list->recordCount(); ++row) {
        if (sameName(m_list->valueAt(row, nameField), name) &&
            m_list->valueAt(row, flagField).toBool() == provisional)
            return true;
    }
    return false;
}

// Searches the editor's table, not the list, using this user, form and component, the named flag
// true, and the name.
bool ConfigNaming::locateNamed(const QString& name) {
    return m_table.locate(kConfigKeyFields, {m_user, m_form, true, m_component, name},
                          engine::LocateOptions{true, false});
}

// Leaves whatever change is pending and edits the named row.
Result<void> ConfigNaming::editNamed(const QString& name) {
    // The cancel drops the row that begin() appended, or any edit. The refresh comes before the
    // search so that it covers rows posted through the list table after the editor's table was
    // opened.
    m_table.cancel();
    if (auto refreshed = m_table.refresh(); !refreshed)
        return refreshed;
    if (!locateNamed(name))
        return locateNotFound();
    return m_table.edit();
}

// A blank name returns success without any change, and so does a name the list already holds,
// saved or provisional; typing the same name twice therefore adds one row only. A new name gets
// fBorrar and fUsuario true and NumCampos 0, is posted to the list, and becomes the row being
// edited.
Result<void> ConfigNaming::typeName(const QString& name, const QString& notes) {
    if (!m_list)
        return fail(QStringLiteral("The naming of a table configuration has not begun."));
    if (name.trimmed().isEmpty() || isNamed(name, false) || isNamed(name, true))
        return {};
    if (auto appended = m_list->append(); !appended)
        return appended;
    const QList<std::pair<QString, QVariant>> values = {
        {QStringLiteral("pUsuario"), m_user}, {QStringLiteral("fBorrar"), true},
        {QStringLiteral("sNombre"), name},    {QStringLiteral("mNotas"), notes},
        {QStringLiteral("sForm"), m_form},    {QStringLiteral("sComponente"), m_component},
        {QStringLiteral("fUsuario"), true},   {QStringLiteral("NumCampos"), 0}};
    for (const auto& [field, value] : values) {
        if (auto set = m_list->setValue(field, value); !set) {
            // Cancelling the append leaves no half-filled row in the list.
            m_list->cancel();
            return set;
        }
    }
    if (auto posted = m_list->post(); !posted) {
        m_list->cancel();
        return posted;
    }
    return editNamed(name);
}

// The row being edited saved under the name, no longer provisional.
Result<bool> ConfigNaming::saveCurrent(const QString& name, const QString& notes) {
    // Both callers reach this with the row in Edit state. Clearing fBorrar is what keeps end()
    // from deleting the row.
    const QList<std::pair<QString, QVariant>> values = {{QStringLiteral("sNombre"), name},
                                                        {QStringLiteral("mNotas"), notes},
                                                        {QStringLiteral("fBorrar"), false}};
    for (const auto& [field, value] : values) {
        if (auto set = m_table.setValue(field, value); !set) {
            m_table.cancel();
            return set.failure();
        }
    }
    if (auto posted = m_table.post(); !posted) {
        m_table.cancel();
        return posted.failure();
    }
    return true;
}

// There are three cases. If the row being edited is already the provisional row of this name, it
// is simply saved. If a saved configuration has the name, the user is asked first, and a refusal
// returns false with nothing written. If the name is new, typeName() first gives it a provisional
// row. A name that has only a provisional row skips both branches. Every path except a refusal
// ends with editNamed() and saveCurrent().
Result<bool> ConfigNaming::confirm(const QString& name, const QString& notes) {
    if (!m_list)
        return fail(QStringLiteral("The naming of a table configuration has not begun."));
    if (name.trimmed().isEmpty())
        return fail(QStringLiteral("A table configuration needs a name."));
    // For example, after typeName("Wide"), confirm("wide") finds Edit state, fBorrar true and a
    // case-insensitive match, so it saves directly under "wide".
    const bool editingProvisional = m_table.state() == engine::DataSetState::Edit &&
                                    m_table.value(u"fBorrar").toBool() &&
                                    sameName(m_table.value(u"sNombre"), name);
    if (editingProvisional)
        return saveCurrent(name, notes);
    if (isNamed(name, false)) {
        const QString question =
            QStringLiteral("The table configuration is going to be saved in the following "
                           "record:\r\r\"%1\"\r\rDo you want to overwrite it?")
                .arg(name);
        if (!Pedir_Confirmacion(QString(), question, false))
            return false;
    } else if (!isNamed(name, true)) {
        if (auto typed = typeName(name, notes); !typed)
            return typed.failure();
    }
    if (auto edited = editNamed(name); !edited)
        return edited.failure();
    return saveCurrent(name, notes);
}

// After confirm() this is the saved configuration's Id. A null value gives 0.
qint64 ConfigNaming::rowId() const {
    return m_table.value(u"Id").toLongLong();
}

// The cancel comes first so that a row begin() inserted is not posted. Without a list (begin()
// never ran, or end() already ran) only the cancel happens.
void ConfigNaming::end() {
    if (m_table.state() == engine::DataSetState::Insert ||
        m_table.state() == engine::DataSetState::Edit)
        m_table.cancel();
    if (!m_list)
        return;
    m_list->close();
    // The added condition leaves only provisional rows visible. Each one is deleted from the top
    // until none remain or a delete fails.
    m_list->setFilter(listFilter() + QStringLiteral(" and fBorrar = True"));
    Result<void> done = m_list->open();
    while (done && !m_list->isEmpty()) {
        m_list->first();
        done = m_list->remove();
    }
    // Resetting the list lets a later begin() build a fresh one. The refresh lets the editor's
    // table drop the deleted rows.
    m_list.reset();
    if (m_table.isOpen())
        (void)m_table.refresh();
    if (!done)
        reportFailure(done.failure(),
                      QStringLiteral("The provisional table configurations could not be "
                                     "deleted."));
}

} // namespace tovik::grids
