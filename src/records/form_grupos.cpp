/*
 * Builds the windows that list a look-up table and run its editor, with the groups window as the
 * concrete one. Each toolbar action posts a record-command message to the window itself;
 * moduleMessage takes it back, leaves Report to others, and runCommand calls the editor in the
 * matching mode, turning on row copying only for the span of a Copy. The subclass creates the
 * editor on the first show, and it is dropped once a close is accepted. Destroying the window
 * tells the active module, or the previous one, that tables changed.
 */
#include "records/form_grupos.h"

#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "engine/data_set_model.h"
#include "engine/table.h"
#include "grids/grid_table_view.h"
#include "grids/grid_widget.h"
#include "records/form_editar_grupo.h"
#include "shell/active_module.h"
#include "shell/control_helpers.h"
#include "util/record_questions.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>

namespace tovik {

namespace {

// The record commands of the module message, by their parameter.
enum Command { Add = 0, Edit = 1, Copy = 2, Delete = 3, Report = 4 };

// While a copy runs the data set copies its current row into the new one; never afterwards.
class CopyingRows {
public:
    explicit CopyingRows(engine::DataSet& table)
        : m_table(table) {
        m_table.copyOnAppend = true;
    }
    // Clearing in the destructor holds on every way out of the scope, exceptions included.
    ~CopyingRows() { m_table.copyOnAppend = false; }
    CopyingRows(const CopyingRows&) = delete;
    CopyingRows& operator=(const CopyingRows&) = delete;

private:
    engine::DataSet& m_table;
};

// Example: "FechaModif" gets 150, "sCreadoPor" 100, the name and the notes 200.
int columnWidth(const QString& field) {
    if (field == QStringLiteral("sNombre") || field == QStringLiteral("mNotas"))
        return 200;
    return field.startsWith(QStringLiteral("Fecha")) ? 150 : 100;
}

// One toolbar action: object name, text, tooltip, shortcut and the command it posts.
struct RecordAction {
    const char* name;
    const char* text;
    const char* accessible;
    QKeySequence keys;
    int command;
};

} // namespace

LookupModuleWindow::LookupModuleWindow(TFormModuloDatos& module, QWidget* owner, int function)
    : tFormMdi(module, owner, false, 0, function) {
    auto* edition = new QToolBar(this);
    edition->setObjectName(QStringLiteral("dxBarEdicion"));
    edition->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(edition);
    const RecordAction actions[] = {
        {"AccCrear", "&Add", "Add a record", QKeySequence(Qt::Key_Insert), Add},
        {"AccEditar", "&Edit", "Edit the current record", QKeySequence(Qt::Key_Return), Edit},
        {"AccCopiar", "&Copy", "Copy the current record into a new one",
         QKeySequence(Qt::ALT | Qt::Key_Insert), Copy},
        {"AccEliminar", "&Delete", "Delete the current record", QKeySequence(Qt::Key_Delete),
         Delete},
    };
    for (const RecordAction& entry : actions) {
        auto* action = new QAction(tr(entry.text), this);
        action->setObjectName(QString::fromLatin1(entry.name));
        action->setToolTip(tr(entry.accessible));
        action->setShortcut(entry.keys);
        // Window context keeps Insert, Return and Delete from firing in other windows.
        action->setShortcutContext(Qt::WindowShortcut);
        // Copied out of the local array, so the lambda holds the value after the constructor
        // returns.
        const int command = entry.command;
        // Posting instead of calling sends the command through moduleMessage like any other record
        // command.
        connect(action, &QAction::triggered, this,
                [this, command] { postWindowMessage(this, msg::kRecordCommand, command); });
        edition->addAction(action);
    }
    edition->addSeparator();
    auto* closeAction = new QAction(tr("C&lose"), this);
    closeAction->setObjectName(QStringLiteral("AccCerrar"));
    closeAction->setToolTip(tr("Close this window"));
    // Escape closes through the normal close, so closeEvent and its editor reset apply.
    closeAction->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(closeAction, &QAction::triggered, this, &QWidget::close);
    edition->addAction(closeAction);

    m_grid = new grids::GridWidget(this);
    m_grid->setObjectName(QStringLiteral("cxGrid"));
    setCentralWidget(m_grid);

    auto* count = new QLabel(this);
    count->setObjectName(QStringLiteral("PanelNumReg"));
    statusBar()->addPermanentWidget(count);
    statusBar()->setSizeGripEnabled(true);

    // The columns take their captions from the open table.
    if (auto* table = dynamic_cast<engine::Table*>(Tabla); table && !table->isOpen())
        table->open().ok(); // a failure shows when the window opens the table on its first show
    resize(900, 440);
    nameToolBarButtons(edition);
}

// The lists that show names of this table (the records' groups) are read again.
LookupModuleWindow::~LookupModuleWindow() {
    // When this window is itself the active module, the message goes to the one before it; no
    // message when neither is another window.
    QWidget* next = Modulo_Activo();
    if (next == this)
        next = ModuloAnterior;
    if (next && next != this)
        postWindowMessage(next, msg::kTablesChanged, 0);
}

// The catalogue's English labels first: the tables' own design labels are not all English.
QString LookupModuleWindow::columnCaption(const QString& field, const QString& nameCaption) const {
    // The name column takes the caption each window passes, such as "Name" for groups.
    if (field == QStringLiteral("sNombre"))
        return nameCaption;
    if (const QString label = fieldLabel(field); !label.isEmpty())
        return label;
    if (Tabla) {
        if (const engine::Field* info = Tabla->field(field); info && !info->displayLabel.isEmpty())
            return info->displayLabel;
    }
    return field;
}

void LookupModuleWindow::addView(const QString& name, const QString& caption,
                                 grids::GridViewBase* view, const QStringList& fields,
                                 const QString& nameCaption) {
    view->setObjectName(name);
    QList<grids::ColumnDesign> columns;
    for (const QString& field : fields) {
        grids::ColumnDesign column;
        column.name = QStringLiteral("Col") + field;
        column.fieldName = field;
        column.caption = columnCaption(field, nameCaption);
        column.width = columnWidth(field);
        // Only the name column is searchable.
        column.searchable = field == QStringLiteral("sNombre");
        columns.append(column);
    }
    view->setColumns(columns);
    m_grid->addLevel(caption, view);
}

// Without a table no model is made and the grid keeps no source.
void LookupModuleWindow::attachSource() {
    if (!Tabla)
        return;
    auto* model = new engine::DataSetModel(*Tabla, this);
    model->setObjectName(QStringLiteral("Ds"));
    m_grid->setSource(Tabla, model);
}

void LookupModuleWindow::showEvent(QShowEvent* event) {
    // Created at the first show and not in the constructor: createEditor is virtual, and a base
    // constructor would not reach the subclass's version.
    if (!m_editor)
        m_editor = createEditor();
    tFormMdi::showEvent(event);
}

void LookupModuleWindow::closeEvent(QCloseEvent* event) {
    tFormMdi::closeEvent(event);
    // The editor goes only when the close went through; a refused close keeps it.
    if (event->isAccepted())
        m_editor.reset();
}

bool LookupModuleWindow::moduleMessage(const WindowMessage& message) {
    if (message.number() != msg::kRecordCommand)
        return false;
    // The grid's report is not available for these tables: the message is left to others.
    if (message.wParam() == Report)
        return false;
    runCommand(message.wParam());
    return true;
}

void LookupModuleWindow::runCommand(int command) {
    // Before the first show, or without a table, commands do nothing.
    if (!m_editor || !Tabla)
        return;
    const bool needsRecord = command == Edit || command == Copy || command == Delete;
    // Edit, Copy and Delete need at least one visible row; Add does not.
    if (needsRecord && !Hay_Registros(visibleRecordCount()))
        return;
    switch (command) {
    case Add:
        m_editor->Editar(2);
        break;
    case Edit:
        m_editor->Editar(1);
        break;
    case Copy: {
        // copyOnAppend is on only until the closing brace, so it covers this Editar, its caption
        // included.
        const CopyingRows copying(*Tabla);
        m_editor->Editar(2);
        break;
    }
    case Delete:
        m_editor->Editar(3);
        break;
    // An unknown command returns before the count and afterCommand.
    default:
        return;
    }
    // The count is shown again whatever Editar returned, since an add or a delete may have changed
    // it.
    Mostrar_Num_Registros(visibleRecordCount());
    afterCommand();
}

TFormGrupos::TFormGrupos(TFormModuloDatos& module, QWidget* owner)
    : LookupModuleWindow(module, owner, FunctionGroups) {
    // Each function's window keeps a layout of its own under its own name.
    setObjectName(QStringLiteral("FormGrupos") + QString::number(iFuncion));
    // The columns in order; columnWidth gives the two date columns 150.
    addView(QStringLiteral("gvTable"), tr("Table"), new grids::GridTableView,
            {QStringLiteral("sNombre"), QStringLiteral("mNotas"), QStringLiteral("FechaModif"),
             QStringLiteral("sModificadoPor"), QStringLiteral("FechaCreacion"),
             QStringLiteral("sCreadoPor")},
            tr("Name"));
    attachSource();
}

std::unique_ptr<LookupEditor> TFormGrupos::createEditor() {
    // The editor works on this window's table with the window's function number.
    return std::make_unique<TFormEditarGrupo>(*Tabla, iFuncion, this);
}

} // namespace tovik
