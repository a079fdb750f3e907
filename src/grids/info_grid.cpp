/*
 * Ties a grid widget to the program's data handling through a tInfocxGrid object.
 * Configurar_cxGrid creates that object, parents it to the window and names it after the grid so
 * infoOf can find it again. Setup captions each level, marks column flags from the data set's
 * fields, applies searchable columns and the default sort, and routes record activation, grouping,
 * level changes and the record count to callbacks. Decidir_Modo_Grid picks grid mode per view.
 * Poner_Modo_Grid applies it to the view and, for the active view, to the data set, then attaches
 * or detaches the sort, filter, value-list and summary callbacks that rebuild the query or compute
 * results from the data set.
 */
#include "grids/info_grid.h"

#include "engine/data_set.h"
#include "engine/data_set_notifier.h"
#include "engine/query.h"
#include "errors/error_reporter.h"
#include "grids/grid_services_state.h"
#include "grids/grid_table_view.h"
#include "grids/grid_view_base.h"
#include "grids/grid_widget.h"
#include "util/busy_cursor.h"
#include "util/text_case.h"

#include <QWidget>

namespace tovik::grids {

namespace {

// The constructor and infoOf both use this: the object's name is this prefix plus the grid's
// object name.
const QString kObjectPrefix = QStringLiteral("InfocxGrid");

// Only a data set that is an engine::Query counts as a query; a null one does not.
bool isQuery(const engine::DataSet* dataSet) {
    return dynamic_cast<const engine::Query*>(dataSet) != nullptr;
}

QString kindWord(ViewKind kind) {
    switch (kind) {
    case ViewKind::Table:
        return QStringLiteral("Table");
    case ViewKind::Banded:
        return QStringLiteral("Bands");
    case ViewKind::Card:
        return QStringLiteral("Cards");
    case ViewKind::Chart:
        return QStringLiteral("Chart");
    }
    // A kind outside the switch gives an empty word.
    return {};
}

// "PASSWORDS (TABLE)" and "passwords (table)" both become "Passwords (table)".
QString sentenceCase(const QString& caption) {
    QString text = caption.toLower();
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// Calculated, memo and blob fields are treated as unsortable when the data set is a query.
bool isUnsortableInQuery(const engine::Field& field) {
    return field.kind == engine::FieldKind::Calculated || field.type == engine::FieldType::Memo ||
           field.type == engine::FieldType::Blob;
}

} // namespace

tInfocxGrid::tInfocxGrid(const GridSetup& setup)
    : QObject(setup.window)
    , headerText(setup.headerText)
    , footerText(setup.footerText)
    , m_window(setup.window)
    , m_grid(setup.grid)
    , m_user(setup.user)
    , m_noGridMode(setup.noGridMode)
    , m_title(setup.title)
    , m_memoField(setup.memoField)
    , m_recordCount(setup.recordCount)
    , m_editRecord(setup.editRecord) {
    // infoOf relies on this name, so a grid renamed after setup is no longer found.
    setObjectName(kObjectPrefix + (setup.grid ? setup.grid->objectName() : QString()));
}

tInfocxGrid::~tInfocxGrid() = default;

void tInfocxGrid::setTitle(const QString& title) {
    m_title = title;
}

tInfocxGrid* Configurar_cxGrid(const GridSetup& setup) {
    // Both a window and a grid are required; the window becomes the owner of the new object.
    if (!setup.window || !setup.grid)
        return nullptr;
    auto* info = new tInfocxGrid(setup);
    GridWidget* grid = setup.grid;
    info->m_dataSet = grid->dataSet();
    if (info->m_dataSet) {
        // A window sets its grid up before its data set opens: the columns that depend on the
        // fields' kinds are marked again once the fields are known.
        QObject::connect(&info->m_dataSet->notifier(), &engine::DataSetNotifier::rowsReset, info,
                         [info] {
                             // Columns are marked only once: after a reset that brings fields,
                             // m_columnsMarked turns true and later resets do nothing.
                             if (info->m_columnsMarked || info->m_dataSet->fields().isEmpty())
                                 return;
                             for (int level = 0; level < info->m_grid->levelCount(); ++level)
                                 info->markColumns(info->m_grid->view(level));
                         });
    }

    for (int level = 0; level < grid->levelCount(); ++level) {
        GridViewBase* view = grid->view(level);
        info->applyViewSettings(view, level);
        info->applySearchableAndSort(view, setup.defaultSortList, setup.searchableList);
        QObject::connect(view, &GridViewBase::recordActivated, info, [info] {
            if (info->m_editRecord)
                info->m_editRecord();
        });
        if (auto* table = qobject_cast<GridTableView*>(view)) {
            // Only table views get group expansion.
            table->setExpandGroupsOnChange(gridServices().expandGroupsOn());
            QObject::connect(view, &GridViewBase::groupingChanged, info,
                             [info, view] { info->Callback_Agrupacion(view); });
        }
    }

    // The grid now counts records through Contar_Registros_Vista, which uses the layout-based
    // count for views in grid mode.
    grid->recordCounter = [info](GridViewBase* view) { return info->Contar_Registros_Vista(view); };
    QObject::connect(grid, &GridWidget::recordCountChanged, info, [info](int count) {
        if (info->m_recordCount)
            info->m_recordCount(count);
    });
    QObject::connect(grid, &GridWidget::activeLevelChanged, info,
                     [info](int level) { info->Cambio_Nivel(level); });
    // Grid mode is decided last, after every view's columns are marked and sorted.
    info->Decidir_Modo_Grid();
    return info;
}

// The program's standard look and behaviour, and a caption for a level without one.
void tInfocxGrid::applyViewSettings(GridViewBase* view, int level) {
    if (m_grid->levelCaption(level).isEmpty()) {
        const QString word = kindWord(view->kind());
        // A level with no caption gets one built from the title with the view kind's word in
        // parentheses.
        m_grid->setLevelCaption(level, QStringLiteral("%1 (%2)").arg(m_title, Minusculas(word)));
    }
    markColumns(view);
}

void tInfocxGrid::markColumns(GridViewBase* view) {
    const FieldCatalogue known = fields();
    // Columns count as marked only once the data set has fields; until then the rowsReset hook in
    // Configurar_cxGrid calls this again.
    m_columnsMarked = m_dataSet && !m_dataSet->fields().isEmpty();
    QList<ColumnDesign> columns = view->columns();
    const bool overQuery = isQuery(m_dataSet);
    for (ColumnDesign& column : columns) {
        if (known.isProtectedField(column.fieldName))
            column.protectedValues = true;
        if (column.protectedValues && !m_protected.contains(column.fieldName, Qt::CaseInsensitive))
            m_protected.append(column.fieldName);
        const engine::Field* field = known.field(column.fieldName);
        if (!field)
            continue;
        // Calculated fields are never filterable.
        if (field->kind == engine::FieldKind::Calculated)
            column.filterable = false;
        if (overQuery && isUnsortableInQuery(*field))
            column.sortable = false;
    }
    // setColumns is only called when a flag actually changed.
    if (columns != view->columns())
        view->setColumns(columns);
}

FieldCatalogue tInfocxGrid::fields() const {
    FieldCatalogue catalogue = m_dataSet ? FieldCatalogue::of(*m_dataSet) : FieldCatalogue();
    // Names gathered by markColumns are added on top of the data set's own catalogue.
    for (const QString& name : m_protected)
        catalogue.markProtected(name);
    return catalogue;
}

// Searchable columns and the default sort order, for table views.
void tInfocxGrid::applySearchableAndSort(GridViewBase* view, const QString& defaultSortList,
                                         const QString& searchableList) {
    // Only table and banded views take searchable flags and a sort.
    if (view->kind() != ViewKind::Table && view->kind() != ViewKind::Banded)
        return;
    const QStringList searchable = parseFieldList(searchableList);
    QList<ColumnDesign> columns = view->columns();
    // Every column is set, so a column left out of the list loses any earlier searchable flag.
    for (ColumnDesign& column : columns)
        column.searchable = searchable.contains(column.fieldName, Qt::CaseInsensitive);
    view->setColumns(columns);

    ViewLayout layout = view->captureLayout();
    for (ColumnLayout& column : layout.columns) {
        // Any sort the captured layout held is cleared before the default is laid on.
        column.sortOrder = SortOrder::None;
        column.sortIndex = -1;
    }
    int place = 0;
    for (const SortItem& item : defaultSortOrder(defaultSortList, searchableList)) {
        // Each sort item goes to the first same-named column not yet sorted, and place grows only
        // on a match: items for A ascending, missing X and B descending give A index 0 and B index
        // 1.
        for (ColumnLayout& column : layout.columns) {
            if (column.fieldName.compare(item.fieldName, Qt::CaseInsensitive) != 0 ||
                column.sortIndex >= 0)
                continue;
            column.sortOrder = item.order;
            column.sortIndex = place++;
            break;
        }
    }
    if (auto applied = view->applyLayout(layout); !applied)
        reportFailure(applied.failure(), QStringLiteral("The default order could not be set."));
}

void tInfocxGrid::Decidir_Modo_Grid() {
    if (!m_grid)
        return;
    const engine::DataSet* previous = nullptr;
    for (int level = 0; level < m_grid->levelCount(); ++level) {
        GridViewBase* view = m_grid->view(level);
        // Chart views keep their mode.
        if (view->kind() == ViewKind::Chart)
            continue;
        // All levels share the one data set, so after the first query level, dataSet equals
        // previous and the remaining query levels are switched on.
        engine::DataSet* dataSet = m_dataSet;
        if (!isQuery(dataSet)) {
            Poner_Modo_Grid(view, false);
            continue;
        }
        // With m_noGridMode set, query views keep whatever mode they have.
        if (m_noGridMode)
            continue;
        // Every query view runs in grid mode: the threshold of physical records is 0.
        const bool on = dataSet == previous || gridServices().gridModeThreshold <= 0 ||
                        dataSet->recordCount() >= gridServices().gridModeThreshold;
        previous = dataSet;
        Poner_Modo_Grid(view, on);
    }
}

void tInfocxGrid::Poner_Modo_Grid(GridViewBase* view, bool on) {
    // The busy cursor lasts until the function returns, covering any refresh.
    const BusyCursor busy(CursorShape::Busy);
    if (view->gridMode() != on)
        view->setGridMode(on);
    // The data set follows the view that shows it; an open one reads its rows again the new way.
    if (m_dataSet && view == m_grid->activeView() && m_dataSet->gridMode() != on) {
        m_dataSet->setGridMode(on);
        if (m_dataSet->isOpen())
            if (auto refreshed = m_dataSet->refresh(); !refreshed)
                reportFailure(refreshed.failure(),
                              QStringLiteral("The table could not be read again."));
    }
    // Callbacks apply only to query data sets in grid mode; otherwise they are removed.
    if (on && isQuery(m_dataSet))
        attachCallbacks(view);
    else
        detachCallbacks(view);
    // Each level showing this view gets its caption recased.
    for (int level = 0; level < m_grid->levelCount(); ++level)
        if (m_grid->view(level) == view)
            m_grid->setLevelCaption(level, sentenceCase(m_grid->levelCaption(level)));
}

void tInfocxGrid::attachCallbacks(GridViewBase* view) {
    // Attaching is idempotent: a view already in m_callbacks is left alone.
    if (m_callbacks.contains(view))
        return;
    QList<QMetaObject::Connection>& connections = m_callbacks[view];
    // Card views get no sort hook and no summary provider.
    if (view->kind() != ViewKind::Card)
        connections.append(connect(view, &GridViewBase::sortingChanged, this,
                                   [this, view] { Callback_Ordenacion(view); }));
    connections.append(connect(view, &GridViewBase::filterChanged, this,
                               [this, view] { Callback_Cambio_Filtro(view); }));
    view->valueListProvider = [this](const QString& fieldName) {
        QList<FilterValue> values;
        // Without a data set, or after a reported failure, the filter list gets no values.
        if (!m_dataSet)
            return values;
        Result<QList<ValueListEntry>> entries =
            Callback_Lista_Valores(*m_dataSet, fieldName, fields());
        if (!entries) {
            reportFailure(entries.failure(),
                          QStringLiteral("The values of the column could not be listed."));
            return values;
        }
        for (const ValueListEntry& entry : *entries)
            values.append({entry.value, entry.text});
        return values;
    };
    if (view->kind() != ViewKind::Card) {
        view->summaryProvider = [this, view](const QList<ColumnLayout>&) {
            QList<QVariant> values;
            // Summaries are computed only while the data set is browsing; in other states the view
            // gets an empty list.
            if (!m_dataSet || m_dataSet->state() != engine::DataSetState::Browse)
                return values;
            const ViewLayout layout = view->captureLayout();
            // ignoreEmpty is true only when that layout property reads exactly "true".
            const bool ignoreEmpty =
                layout.properties.value(QStringLiteral("SumariosNoVacios")) == u"true";
            Result<QList<QVariant>> computed =
                Callback_Sumarios(layout, *m_dataSet, fields(), ignoreEmpty);
            if (!computed) {
                reportFailure(computed.failure(),
                              QStringLiteral("The summaries of the table could not be computed."));
                return values;
            }
            return *computed;
        };
    }
}

void tInfocxGrid::detachCallbacks(GridViewBase* view) {
    const bool hadCallbacks = m_callbacks.contains(view);
    for (const QMetaObject::Connection& connection : m_callbacks.take(view))
        disconnect(connection);
    // The providers are cleared even for a view that never had callbacks.
    view->valueListProvider = nullptr;
    view->summaryProvider = nullptr;
    if (!hadCallbacks)
        return;
    // The filter was the data source's; the rows held now are another matter.
    ViewLayout layout = view->captureLayout();
    if (!layout.filter.isEmpty()) {
        layout.filter = {};
        // The pause object lives until the end of this block, spanning the layout change.
        const GridServicesPause paused;
        if (auto applied = view->applyLayout(layout); !applied)
            reportFailure(applied.failure(), QStringLiteral("The filter could not be cleared."));
    }
}

void tInfocxGrid::rebuildQuery() {
    // Nothing happens without a data set or a rebuild callback.
    if (!m_dataSet || !gridServices().Callback_Construir_Query)
        return;
    const BusyCursor busy(CursorShape::Busy);
    if (auto rebuilt = gridServices().Callback_Construir_Query(*m_dataSet); !rebuilt)
        reportFailure(rebuilt.failure(), QStringLiteral("The table could not be read again."));
    // The data set is opened if it is still closed, whether or not the rebuild succeeded.
    if (!m_dataSet->isOpen())
        if (auto opened = m_dataSet->open(); !opened)
            reportFailure(opened.failure(), QStringLiteral("The table could not be opened."));
}

void tInfocxGrid::afterScroll() {
    // The after-scroll hook runs only on an open data set that has one.
    if (m_dataSet && m_dataSet->isOpen() && m_dataSet->afterScroll)
        m_dataSet->afterScroll(*m_dataSet);
}

void tInfocxGrid::Callback_Ordenacion(GridViewBase* view) {
    // The query is rebuilt only while grid services are active and the view is in grid mode;
    // after-scroll runs either way.
    if (gridServices().active && view->gridMode())
        rebuildQuery();
    afterScroll();
}

void tInfocxGrid::Callback_Cambio_Filtro(GridViewBase* view) {
    if (gridServices().active && view->gridMode())
        rebuildQuery();
}

void tInfocxGrid::Callback_Agrupacion(GridViewBase* view) {
    if (!gridServices().expandGroupsOn())
        return;
    if (auto* table = qobject_cast<GridTableView*>(view))
        table->expandAllGroups();
}

void tInfocxGrid::Cambio_Nivel(int level) {
    Q_UNUSED(level);
    if (!m_dataSet)
        return;
    {
        const BusyCursor busy(CursorShape::Busy);
        // After-scroll events are held while modes change, the query is rebuilt and the data set
        // opens; the hold ends with this block, and afterScroll then runs once.
        auto held = m_dataSet->holdEvents(engine::HeldEvent::AfterScroll);
        Decidir_Modo_Grid();
        GridViewBase* active = m_grid->activeView();
        if (active && active->gridMode())
            rebuildQuery();
        if (!m_dataSet->isOpen())
            if (auto opened = m_dataSet->open(); !opened)
                reportFailure(opened.failure(), QStringLiteral("The table could not be opened."));
    }
    afterScroll();
    // The count is reported last, after the data set has its rows for the new level.
    m_grid->reportRecordCount();
}

int tInfocxGrid::Contar_Registros_Vista(GridViewBase* view) const {
    if (!view || !view->dataSet())
        return 0;
    // Outside grid mode the view counts its own rows; in grid mode the count comes from the
    // layout, data set and fields.
    if (!view->gridMode())
        return view->shownRecordCount();
    const ViewLayout layout = view->captureLayout();
    return grids::Contar_Registros_Vista(&layout, view->dataSet(), fields());
}

std::optional<GridQuery> tInfocxGrid::gridQuery() const {
    GridViewBase* view = m_grid ? m_grid->activeView() : nullptr;
    if (!view)
        return std::nullopt;
    // A failure is reported and turned into nullopt, the same result as having no active view.
    Result<GridQuery> query = gridQueryOf(view->captureLayout(), fields(), view->gridMode());
    if (!query) {
        reportFailure(query.failure(), QStringLiteral("The table's filter could not be used."));
        return std::nullopt;
    }
    return *query;
}

tInfocxGrid* infoOf(const QWidget* control) {
    if (!control)
        return nullptr;
    const QWidget* window = control->window();
    // The lookup uses the name the constructor gave, searched under the control's window.
    return window->findChild<tInfocxGrid*>(kObjectPrefix + control->objectName());
}

QString Titulo_Control(const QWidget* control) {
    if (const tInfocxGrid* info = infoOf(control))
        return info->title();
    // Without a grid object, the control's object name serves as title; a null control gives an
    // empty string.
    return control ? control->objectName() : QString();
}

void Asignar_Titulo(GridWidget* grid, const QString& text) {
    // A control with no grid object is left unchanged.
    if (tInfocxGrid* info = infoOf(grid))
        info->setTitle(text);
}

} // namespace tovik::grids
