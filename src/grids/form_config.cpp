/*
 * Lists the named layouts kept in the config table for one user, form and component, and drives a
 * grid menu's save and restore actions. TFormConfig opens its own filtered table and shows it
 * through a DataSetModel in a read-only, single-row grid. It keeps the table's current row and the
 * grid's selection in step, and hands the current row to Editar_Config for edits and deletes.
 * Restaurar_Config_Usuario lends the dialog's table to the store while the dialog runs, then
 * applies the row the user chose. Grabar_Config_Usuario lets Editar_Config add or pick a row, then
 * stores the layout in it.
 */
#include "grids/form_config.h"

#include "data/catalogue.h"
#include "engine/data_set_model.h"
#include "engine/table.h"
#include "errors/error_reporter.h"
#include "grids/config_naming.h"
#include "grids/form_editar_config.h"
#include "options/translation.h"
#include "shell/dialog_look.h"
#include "util/message_dialogs.h"
#include "util/system_services.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tovik::grids {

namespace {

// The only columns left visible in the list, matched without regard to case; the constructor hides
// every other column of the table.
const QStringList kShownFields = {QStringLiteral("sNombre"), QStringLiteral("mNotas"),
                                  QStringLiteral("FechaModif"), QStringLiteral("FechaCreacion")};

// The window's own table dates its rows: created when inserted, modified at every post.
Result<void> dateRow(engine::DataSet& table) {
    // One timestamp serves both fields, so a new row's creation and modification times are equal.
    const QDateTime now = currentDateTime();
    if (table.state() == engine::DataSetState::Insert) {
        // If setting the creation date fails, the function returns before the modification date is
        // touched.
        if (auto set = table.setValue(u"FechaCreacion", now); !set)
            return set;
    }
    return table.setValue(u"FechaModif", now);
}

} // namespace

TFormConfig::TFormConfig(engine::Database& database, int user, const QString& formName,
                         const QString& componentName, QWidget* parent)
    : QDialog(parent)
    , tFormBase(this)
    , m_user(user)
    , m_formName(formName)
    , m_componentName(componentName)
    , m_table(std::make_unique<engine::Table>(database, kBdConfig)) {
    setObjectName(QStringLiteral("FormConfig"));
    setWindowTitle(QStringLiteral("Table configuration"));
    setProperty(kDynamicTextProperty, true); // the caller names the view in the caption
    setModal(true);
    m_table->objectName = QStringLiteral("TblConfig");
    // Installed as the table's before-post hook, so rows posted through this table get their dates
    // from dateRow.
    m_table->beforePost = dateRow;
    m_table->setFilter(namedConfigFilter(user, formName, componentName));
    m_table->setFiltered(true);
    // A failure to open is reported, but the dialog is still built.
    if (auto opened = m_table->open(); !opened)
        reportFailure(opened.failure(), windowTitle());

    m_model = new engine::DataSetModel(*m_table, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridConfig"));
    m_grid->setAccessibleName(QStringLiteral("Table configurations"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Model column i is read as the table's field i; columns are hidden by that position.
    for (int column = 0; column < m_model->columnCount(); ++column) {
        const QString field = m_table->fields().value(column).name;
        m_grid->setColumnHidden(column, !kShownFields.contains(field, Qt::CaseInsensitive));
    }
    // Moving the selection moves the table's current row, so currentRowId and the button handlers
    // act on the row the user sees.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFormConfig::followCurrentRow);

    m_restore = dialogButton(QStringLiteral("BtnRestaurar"), QStringLiteral("&Restore"), this);
    m_edit = dialogButton(QStringLiteral("BtnEditar"), QStringLiteral("&Edit"), this);
    m_delete = dialogButton(QStringLiteral("BtnBorrar"), QStringLiteral("&Delete"), this);
    m_close = dialogButton(QStringLiteral("BtnCerrar"), QStringLiteral("&Close"), this);
    connect(m_restore, &QPushButton::clicked, this, &TFormConfig::BtnRestaurarClick);
    connect(m_edit, &QPushButton::clicked, this, &TFormConfig::BtnEditarClick);
    connect(m_delete, &QPushButton::clicked, this, &TFormConfig::BtnBorrarClick);
    connect(m_close, &QPushButton::clicked, this, &TFormConfig::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_restore);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(560, 360);
    showCurrentRow();
    updateButtons();
}

TFormConfig::~TFormConfig() {
    // The view drops the model before the table closes, so it stops reading rows first; the filter
    // is then switched off.
    m_grid->setModel(nullptr);
    m_table->close();
    m_table->setFiltered(false);
}

qint64 TFormConfig::currentRowId() const {
    // 0 stands for no row, and Restaurar_Config_Usuario applies only ids above 0.
    return m_table->isEmpty() ? 0 : m_table->value(u"Id").toLongLong();
}

void TFormConfig::followCurrentRow() {
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid())
        m_table->moveTo(current.row());
    updateButtons();
}

void TFormConfig::showCurrentRow() {
    if (m_table->isEmpty())
        return;
    // Puts the selection back on the table's current row after an editor has worked on the table.
    m_grid->selectRow(m_table->recNo());
}

void TFormConfig::updateButtons() {
    const bool any = !m_table->isEmpty();
    m_restore->setEnabled(any);
    m_edit->setEnabled(any);
    m_delete->setEnabled(any);
}

void TFormConfig::BtnRestaurarClick() {
    if (m_table->isEmpty())
        return;
    const QString question =
        QStringLiteral("Do you want to restore this table configuration?\r\r\"%1\"")
            .arg(m_table->text(u"sNombre"));
    // Only a confirmation accepts the dialog; the caller then reads the chosen row through
    // currentRowId.
    if (Pedir_Confirmacion(QString(), question, false))
        accept();
}

void TFormConfig::BtnEditarClick() {
    if (m_table->isEmpty())
        return;
    Editar_Config(ConfigEditMode::Edit, *m_table, m_formName, m_user, m_componentName, this);
    showCurrentRow();
}

void TFormConfig::BtnBorrarClick() {
    if (m_table->isEmpty())
        return;
    Editar_Config(ConfigEditMode::Delete, *m_table, m_formName, m_user, m_componentName, this);
    // A delete can leave the list empty, so the buttons are refreshed as well as the selection.
    showCurrentRow();
    updateButtons();
}

void Grabar_Config_Usuario(ConfigStore& store, StoredLayoutControl& grid, int user,
                           engine::Database& database, QWidget* parent) {
    // A table of its own, opened without the filter the dialog sets.
    engine::Table table(database, kBdConfig);
    if (auto opened = table.open(); !opened) {
        reportFailure(opened.failure());
        return;
    }
    // The active part's name goes to the editor as the component, so the row belongs to the view
    // now shown.
    const QString view = grid.partName(grid.activePart());
    qint64 row = 0;
    // row receives the id of the saved row; if the editor returns false, nothing is stored.
    if (!Editar_Config(ConfigEditMode::Add, table, grid.formName(), user, view, parent, &row))
        return;
    if (auto stored = store.storeNamedConfig(grid, row, user); !stored)
        reportFailure(stored.failure(),
                      QStringLiteral("The table configuration could not be saved."));
}

void Restaurar_Config_Usuario(ConfigStore& store, StoredLayoutControl& grid, int user,
                              engine::Database& database, QWidget* parent) {
    const int active = grid.activePart();
    // The dialog lives on the stack until this function returns, which is why the store's pointer
    // to its table is cleared at the end.
    TFormConfig window(database, user, grid.formName(), grid.partName(active), parent);
    const QString caption = QStringLiteral("Table configurations: %1").arg(grid.partTitle(active));
    window.setWindowTitle(caption);
    store.setWindowTable(&window.table());
    const bool chosen = window.exec() == QDialog::Accepted;
    // Read even after a cancel; a layout is applied only when the dialog was accepted and the id
    // is above 0.
    const qint64 row = window.currentRowId();
    if (chosen && row > 0) {
        if (auto applied = store.applyNamedConfig(grid, row, user, caption); !applied)
            reportFailure(applied.failure(), caption);
    }
    store.setWindowTable(nullptr);
}

} // namespace tovik::grids
