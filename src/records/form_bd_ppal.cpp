/*
 * Runs the main records window: a grid over the data module's main query, a filter bar for group,
 * year and name whose choices become a filter text and a rebuilt query, and a tabbed information
 * pane for the current record. The constructor builds actions, then the filter bar, grid, pane and
 * menus, because the later builders use actions and widgets made by the earlier ones, some looked
 * up by object name. On the first show after each close, startShowing fills the lists, restores
 * saved state and hooks the query's afterScroll so that every record move calls Actualizar_Info.
 * finishClosing undoes the hook, saves the state and closes the query. m_started gates filtering
 * and info updates between these two points.
 */
#include "records/form_bd_ppal.h"

#include "data/catalogue.h"
#include "data/data_set_state.h"
#include "data/modulo_datos.h"
#include "engine/data_set_model.h"
#include "engine/query.h"
#include "errors/error_reporter.h"
#include "grids/grid_table_view.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "options/options_store.h"
#include "options/translation.h"
#include "records/document_preview.h"
#include "records/form_editar_bd_ppal.h"
#include "records/grid_memo.h"
#include "records/records_filter.h"
#include "security/navigator_access.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "security/site_list.h"
#include "shell/control_helpers.h"
#include "shell/dialog_look.h"
#include "shell/picture_storage.h"
#include "util/clipboard.h"
#include "util/colours.h"
#include "util/help.h"
#include "util/record_questions.h"
#include "util/system_services.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace tovik {

namespace {

constexpr int kHelpContext = 32010;
// Pause after the last keystroke in the name box before the filter is applied.
constexpr int kFilterDelayMs = 500;
// Delay before the spreadsheet page checks the current record, so scrolling quickly through
// records does not query each one; firstShow puts it on the timer.
constexpr int kSpreadsheetDelayMs = 350;
constexpr int kInspectorHeaderWidth = 200;
constexpr int kPaneMinimum = 100;
// Offset and length of the block inside the records module's options that holds the site list's
// column widths.
constexpr int kSitesWidthsOffset = 100;
constexpr int kSitesWidthsLength = 44;
constexpr char kDateTimeFormat[] = "dd MMM yyyy hh:mm:ss";

struct FieldCaption {
    const char* field;
    const char* caption;
};
// The captions of the record's fields, shared by the grid's columns and the record details.
constexpr FieldCaption kFieldCaptions[] = {{"sNombre", "Name"},
                                           {"sGrupo", "Group"},
                                           {"mPasswords", "Addresses with passwords"},
                                           {"mNotas", "Notes"},
                                           {"Imagen", "Image"},
                                           {"FechaModif", "Modified"},
                                           {"sModificadoPor", "Modified by"},
                                           {"FechaCreacion", "Created"},
                                           {"sCreadoPor", "Created by"}};

// A linear search over kFieldCaptions; a field that is not listed falls back to its own name as
// the caption.
QString captionOf(const QString& field) {
    for (const FieldCaption& entry : kFieldCaptions) {
        if (field == QLatin1String(entry.field))
            return QString::fromLatin1(entry.caption);
    }
    return field;
}

struct PageDesign {
    const char* name;
    const char* menuCaption;
};
// In page order; the menu's captions become the tabs' captions.
constexpr PageDesign kPages[InfoPageCount] = {{"tsTodos", "&Complete information"},
                                              {"tsPasswords", "&Addresses with passwords"},
                                              {"tsNotas", "N&otes"},
                                              {"tsDocRtf", "&Text document"},
                                              {"tsHojaCalc", "&Spreadsheet"},
                                              {"tsImagen", "&Image"},
                                              {"tsNinguna", "&None"}};

QAction* namedAction(QObject* parent, const char* name, const QString& text,
                     const QString& tip = {}) {
    // Unless a tip is given, the tooltip and status tip are the text without mnemonic markers,
    // e.g. "&View records" becomes "View records".
    auto* action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(name));
    const QString plain = tip.isEmpty() ? QString(text).remove(QLatin1Char('&')) : tip;
    action->setToolTip(plain);
    action->setStatusTip(plain);
    return action;
}

QToolButton* removeButton(QWidget* parent, const char* name, const QString& tip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(QStyle::SP_LineEditClearButton));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    // Each remove button starts disabled and is enabled only while its filter holds a value.
    button->setEnabled(false);
    return button;
}

QString bytesHint(const QString& label, qsizetype size, bool isNull) {
    // A null value shows only the label; otherwise the size the caller passes is appended in
    // brackets.
    return isNull ? label : QStringLiteral("%1 (%2 bytes)").arg(label).arg(size);
}

// The list of sites readable as text: one site a line, its values separated by tabs.
QString readableSites(const QString& stored) {
    QStringList lines;
    // Each site's values are joined by tabs and the sites by newlines, a form that pastes as rows
    // and columns.
    for (const QStringList& entry : siteEntries(stored))
        lines.append(entry.join(QLatin1Char('\t')));
    return lines.join(QLatin1Char('\n'));
}

// The year list opens on this year when none is chosen, and says when it closes.
class YearList final : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Called only when an open list really closes, so the year the user ended on can be applied.
    std::function<void()> closed;
    std::function<void()> opening; // the years are read again

    // The years are read again before the list opens, so it matches the records as they are now.
    // With nothing chosen, the list opens on this year's item, whose text is the year plus a
    // trailing space, as in selectYear. That choice then stays after the list closes, and closed
    // applies it.
    void showPopup() override {
        if (opening)
            opening();
        if (currentIndex() < 0)
            setCurrentIndex(
                findText(QString::number(currentDateTime().date().year()) + QLatin1Char(' ')));
        m_open = true;
        QComboBox::showPopup();
    }
    // Also called when the window hides, with no list open: only a real closing counts.
    void hidePopup() override {
        QComboBox::hidePopup();
        // m_open is set only in showPopup, so a hide with no list open never runs closed.
        const bool wasOpen = std::exchange(m_open, false);
        if (wasOpen && closed)
            closed();
    }

private:
    bool m_open = false;
};

} // namespace

TFormBdPpal::TFormBdPpal(TFormModuloDatos& module, QWidget* owner)
    : tFormMdi(module, owner, false, 0, FunctionMain)
    , m_module(module) {
    setObjectName(QStringLiteral("FormBdPpal"));
    setProperty(kHelpContextProperty, kHelpContext);
    // Record commands reach the editor through editRecord, which runEditor serves by creating the
    // edit form on first use.
    editRecord = [this](int mode, bool copy) { return runEditor(mode, copy); };
    buildActions();
    buildFilterBar();
    buildGrid();
    buildInfoPane();
    buildMenus();
    // Buttons are named only after every builder has run, so buttons added late, such as the
    // information window button from buildMenus, get names too.
    for (QToolBar* bar : findChildren<QToolBar*>())
        nameToolBarButtons(bar);
}

TFormBdPpal::~TFormBdPpal() {
    // The callbacks are cleared so that a popup hide during widget teardown does not call back
    // into this partly destroyed form.
    if (auto* years = dynamic_cast<YearList*>(m_year)) {
        years->closed = nullptr;
        years->opening = nullptr;
    }
    // A form destroyed without an accepted close still restores the query hook, saves its state
    // and closes the query.
    if (m_started)
        finishClosing();
}

// --- Building -----------------------------------------------------------------------------------

void TFormBdPpal::buildActions() {
    auto* edition = new QToolBar(this);
    edition->setObjectName(QStringLiteral("dxBarEdicion"));
    edition->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolBar(edition);
    const QStyle* look = style();
    struct Command {
        const char* name;
        QString text;
        QStyle::StandardPixmap icon;
        std::function<void()> run;
    };
    // The Reports command has no handler here; its action is created only so the menu can hold it.
    const QList<Command> commands = {
        {"AccVer", QStringLiteral("&View records"), QStyle::SP_FileDialogContentsView,
         [this] { viewRecords(); }},
        {"AccEditar", QStringLiteral("&Edit record"), QStyle::SP_FileDialogDetailedView,
         [this] { editCurrent(); }},
        {"AccCrear", QStringLiteral("&Add record"), QStyle::SP_FileIcon,
         [this] { addRecord(false); }},
        {"AccCopiar", QStringLiteral("Copy record"), QStyle::SP_FileLinkIcon,
         [this] { addRecord(true); }},
        {"AccEliminar", QStringLiteral("De&lete record"), QStyle::SP_TrashIcon,
         [this] { deleteCurrent(); }},
        {"AccInformes", QStringLiteral("&Reports"), QStyle::SP_FileDialogListView, {}},
        {"AccNavegarSitio", QStringLiteral("Go to the current site"), QStyle::SP_ArrowForward,
         [this] { openNavigator(false); }},
        {"AccNavegarSitioMinimizar", QStringLiteral("Go to the current site and minimise"),
         QStyle::SP_TitleBarMinButton, [this] { openNavigator(true); }},
    };
    for (const Command& command : commands) {
        QAction* action = namedAction(this, command.name, command.text);
        action->setIcon(look->standardIcon(command.icon));
        if (command.run)
            connect(action, &QAction::triggered, this, command.run);
        // Each action is parented to and added on the form, so its shortcut works anywhere in the
        // window and buildMenus can find it by name.
        addAction(action);
        // A separator goes before the navigation commands. Copy, Reports and the minimising
        // variant appear only in menus, not on the toolbar.
        if (qstrcmp(command.name, "AccNavegarSitio") == 0)
            edition->addSeparator();
        if (qstrcmp(command.name, "AccCopiar") != 0 && qstrcmp(command.name, "AccInformes") != 0 &&
            qstrcmp(command.name, "AccNavegarSitioMinimizar") != 0)
            edition->addAction(action);
    }
    m_removeAll =
        namedAction(this, "AccSupFiltrosCategorias", QStringLiteral("Remove global filters"));
    m_removeAll->setIcon(look->standardIcon(QStyle::SP_DialogResetButton));
    // Stays disabled until Aplicar_Filtros finds a non-empty filter text.
    m_removeAll->setEnabled(false);
    connect(m_removeAll, &QAction::triggered, this, [this] { removeAllFilters(); });
    m_showFilterBar = namedAction(this, "AccVerBarraFiltros", QStringLiteral("&Filter bar"));
    m_showFilterBar->setCheckable(true);
}

void TFormBdPpal::buildFilterBar() {
    m_filterBar = new QToolBar(this);
    m_filterBar->setObjectName(QStringLiteral("dxBarFiltros"));
    // The break puts the filter bar on its own row below the edit toolbar.
    addToolBarBreak();
    addToolBar(m_filterBar);
    // The two connections keep the menu check and the bar's visibility in step both ways,
    // including when the bar is hidden from its own handle.
    connect(m_showFilterBar, &QAction::toggled, m_filterBar, &QWidget::setVisible);
    connect(m_filterBar, &QToolBar::visibilityChanged, m_showFilterBar, &QAction::setChecked);

    const QString groupTip = QStringLiteral("Filter records by group");
    auto* groupLabel = new QLabel(QStringLiteral("&Group "), m_filterBar);
    groupLabel->setObjectName(QStringLiteral("LblFiltroGrupo"));
    m_group = new QComboBox(m_filterBar);
    m_group->setObjectName(QStringLiteral("luGrupo"));
    m_group->setToolTip(groupTip);
    m_group->setAccessibleName(groupTip);
    m_group->setPlaceholderText(QStringLiteral("All groups"));
    m_group->setMinimumContentsLength(16);
    groupLabel->setBuddy(m_group);
    m_removeGroup =
        removeButton(m_filterBar, "BtnSupFiltroGrupo", QStringLiteral("Remove the group filter"));

    const QString yearTip = QStringLiteral("Filter records by year");
    auto* yearLabel = new QLabel(QStringLiteral("  &Year "), m_filterBar);
    yearLabel->setObjectName(QStringLiteral("LblFiltroAnio"));
    auto* years = new YearList(m_filterBar);
    m_year = years;
    m_year->setObjectName(QStringLiteral("cbFiltroAnio"));
    m_year->setProperty(kDynamicTextProperty, true); // the years are made, not translated
    // With no current item the placeholder "Any year" shows, which means no year filter.
    m_year->setCurrentIndex(-1);
    m_year->setPlaceholderText(QStringLiteral("Any year"));
    m_year->setAccessibleName(yearTip);
    yearLabel->setBuddy(m_year);
    m_removeYear =
        removeButton(m_filterBar, "BtnSupFiltroAnio", QStringLiteral("Remove the year filter"));

    auto* nameLabel = new QLabel(QStringLiteral("  &Name "), m_filterBar);
    nameLabel->setObjectName(QStringLiteral("LblFiltroCampo"));
    m_name = new QLineEdit(m_filterBar);
    m_name->setObjectName(QStringLiteral("edFiltroCampo"));
    m_name->setMaxLength(kNameFilterMaxChars);
    m_name->setClearButtonEnabled(false);
    m_name->setPlaceholderText(QStringLiteral("Type part of a name"));
    m_name->setAccessibleName(QStringLiteral("Filter records by name"));
    m_name->setMinimumWidth(180);
    m_name->setMaximumWidth(320);
    nameLabel->setBuddy(m_name);
    m_removeName =
        removeButton(m_filterBar, "BtnSupFiltroCampo", QStringLiteral("Remove the name filter"));

    for (QWidget* part :
         std::initializer_list<QWidget*>{groupLabel, m_group, m_removeGroup, yearLabel, m_year,
                                         m_removeYear, nameLabel, m_name, m_removeName})
        m_filterBar->addWidget(part);
    m_filterBar->addSeparator();
    m_filterBar->addAction(m_removeAll);

    m_filterTimer = new QTimer(this);
    m_filterTimer->setObjectName(QStringLiteral("TimerFiltro"));
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(kFilterDelayMs);
    // Typing restarts the single-shot timer on each change, so with a 500 ms delay the filter is
    // applied once, half a second after the last keystroke.
    connect(m_filterTimer, &QTimer::timeout, this, [this] {
        m_filterTimer->stop();
        // A failure leaves the list as the data module could open it; typing on retries.
        Aplicar_Filtros().ok();
    });
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_removeName->setEnabled(!text.isEmpty());
        m_filterTimer->start();
    });
    // activated fires only for picks the user makes, so the index changes made in fillGroups and
    // restoreState never apply the filter themselves.
    connect(m_group, &QComboBox::activated, this, [this] {
        m_removeGroup->setEnabled(m_group->currentIndex() >= 0);
        filterInputsChanged();
    });
    const auto yearChosen = [this] {
        m_removeYear->setEnabled(m_year->currentIndex() >= 0);
        filterInputsChanged();
    };
    connect(m_year, &QComboBox::activated, this, yearChosen);
    // The year filter is applied both on activation and when the list closes. The second call
    // leaves the query alone when the filter text has not changed, because Aplicar_Filtros
    // compares it first.
    years->closed = yearChosen;
    years->opening = [this] { fillYears(); };
    for (QToolButton* button : {m_removeGroup, m_removeYear, m_removeName})
        connect(button, &QToolButton::clicked, this, [this, button] { removeFilter(button); });
    // These filters let eventFilter turn Backspace or Period on the two lists into removing that
    // filter.
    m_group->installEventFilter(this);
    m_year->installEventFilter(this);
}

void TFormBdPpal::buildGrid() {
    // The splitter puts the grid above and the information pane below, and neither can be
    // collapsed by dragging.
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_splitter->setChildrenCollapsible(false);
    setCentralWidget(m_splitter);

    m_grid = new grids::GridWidget(m_splitter);
    m_grid->setObjectName(QStringLiteral("cxGrid"));
    m_view = new grids::GridTableView;
    m_view->setObjectName(QStringLiteral("gvTable"));
    using grids::ColumnDesign;
    using grids::EditorKind;
    using grids::HorizontalAlignment;
    QList<ColumnDesign> columns = {
        {"gvTablesNombre", "sNombre", "", 220},
        {"gvTablesGrupo", "sGrupo", "", 120},
        {"gvTablemPasswords", "mPasswords", "", 200},
        {"gvTablemNotas", "mNotas", "", 200},
        {"gvTableImagen", "Imagen", "", 60, HorizontalAlignment::Centre, EditorKind::Image},
        {"gvTableFechaModif", "FechaModif", "", 130},
        {"gvTablesModificadoPor", "sModificadoPor", "", 100},
        {"gvTableFechaCreacion", "FechaCreacion", "", 130},
        {"gvTablesCreadoPor", "sCreadoPor", "", 100},
    };
    for (ColumnDesign& column : columns)
        column.caption = captionOf(column.fieldName);
    // Column positions are fixed by this list: 2 is mPasswords, whose values are protected, and 6,
    // 7 and 8 are the modifier, creation date and creator columns, hidden by default. Reordering
    // the list means updating these indexes.
    columns[2].protectedValues = true;
    for (const int hidden : {6, 7, 8})
        columns[hidden].visible = false;
    m_view->setColumns(columns);
    m_grid->addLevel(functionName(FunctionMain, true), m_view);
    m_model = new engine::DataSetModel(m_module.QryPpal, this);
    m_model->setObjectName(QStringLiteral("Ds"));
    m_grid->setSource(&m_module.QryPpal, m_model);
    // Enter, Insert and Delete on the grid reach eventFilter as record commands.
    m_view->treeView()->installEventFilter(this);

    auto* count = new QLabel(this);
    count->setObjectName(QStringLiteral("PanelNumReg"));
    statusBar()->addPermanentWidget(count);
}

void TFormBdPpal::buildInfoPane() {
    m_infoPanel = new QWidget(m_splitter);
    m_infoPanel->setObjectName(QStringLiteral("PanelInfo"));
    auto* layout = new QVBoxLayout(m_infoPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QTabWidget(m_infoPanel);
    m_pages->setObjectName(QStringLiteral("pcInfo"));
    m_pages->setDocumentMode(true);
    layout->addWidget(m_pages);

    QList<QWidget*> pages;
    // Pages are made in kPages order and indexed by the Info page constants, so that order must
    // match them. The InfoNone page gets no content because choosing it hides the whole pane.
    for (const PageDesign& design : kPages) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(design.name));
        pages.append(page);
    }
    const auto fill = [](QWidget* page, QWidget* content) {
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(2, 2, 2, 2);
        pageLayout->addWidget(content);
    };

    m_inspector = new QTreeWidget;
    m_inspector->setObjectName(QStringLiteral("cxVerticalGrid"));
    fill(pages[InfoAll], m_inspector);
    buildInspector();

    m_sitesPanel = new QWidget;
    m_sitesPanel->setObjectName(QStringLiteral("PanelPasswords"));
    // The layout starts empty; firstShow adds the site list's editor to it once the list exists.
    new QVBoxLayout(m_sitesPanel);
    fill(pages[InfoSites], m_sitesPanel);

    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("mNotas"));
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    fill(pages[InfoNotes], m_notes);

    m_document = new QPlainTextEdit;
    m_document->setObjectName(QStringLiteral("mDocRtf"));
    m_document->setAccessibleName(QStringLiteral("Text document"));
    fill(pages[InfoDocument], m_document);

    m_spreadsheet = new QLabel;
    m_spreadsheet->setObjectName(QStringLiteral("cxSSBook"));
    m_spreadsheet->setAlignment(Qt::AlignCenter);
    m_spreadsheet->setAccessibleName(QStringLiteral("Spreadsheet"));
    fill(pages[InfoSpreadsheet], m_spreadsheet);

    m_picture = new QLabel;
    m_picture->setObjectName(QStringLiteral("Imagen"));
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setAccessibleName(QStringLiteral("Image"));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ImagenScroll"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_picture);
    fill(pages[InfoImage], scroll);

    for (int i = 0; i < InfoPageCount; ++i)
        m_pages->addTab(pages[i], QString(kPages[i].menuCaption).remove(QLatin1Char('&')));
    m_pages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });

    m_afterScrollTimer = new QTimer(this);
    m_afterScrollTimer->setObjectName(QStringLiteral("TimerAfterScroll"));
    m_afterScrollTimer->setSingleShot(true);
    // The interval is set in firstShow; each timeout loads the spreadsheet status for the record
    // the user stopped on.
    connect(m_afterScrollTimer, &QTimer::timeout, this, [this] { loadSpreadsheet(); });

    m_splitter->addWidget(m_grid);
    m_splitter->addWidget(m_infoPanel);
    // Extra height from resizing goes to the grid; the pane keeps its height.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
}

void TFormBdPpal::buildInspector() {
    m_inspector->setColumnCount(2);
    m_inspector->setHeaderHidden(true);
    m_inspector->setRootIsDecorated(false);
    m_inspector->setAlternatingRowColors(true);
    m_inspector->header()->resizeSection(0, kInspectorHeaderWidth);
    m_inspector->setAccessibleName(QStringLiteral("Record details"));
    struct Category {
        const char* name;
        QString caption;
        QStringList fields;
    };
    const QList<Category> categories = {
        {"cxVerticalGridCategoryTitulo",
         functionName(FunctionMain, false),
         {"sNombre", "sGrupo", "mPasswords"}},
        {"cxVerticalGridCategoryVarios",
         QStringLiteral("Miscellaneous"),
         {"mNotas", "FechaModif", "sModificadoPor", "FechaCreacion", "sCreadoPor"}},
        {"cxVerticalGridCategoryImagen", QStringLiteral("Image"), {"Imagen"}},
    };
    for (const Category& category : categories) {
        // Category rows keep their design name under UserRole + 1, and field rows keep their field
        // under UserRole. refreshInspector and copyInspectorValue read only UserRole, so category
        // rows yield an empty field.
        auto* head = new QTreeWidgetItem(m_inspector, {category.caption});
        head->setFirstColumnSpanned(true);
        head->setData(0, Qt::UserRole + 1, QString::fromLatin1(category.name));
        QFont bold = m_inspector->font();
        bold.setBold(true);
        head->setFont(0, bold);
        // Category rows are enabled but cannot be selected, so the current item for copying is
        // always a field row or none.
        head->setFlags(Qt::ItemIsEnabled);
        for (const QString& field : category.fields) {
            auto* row = new QTreeWidgetItem(head, {captionOf(field), QString()});
            row->setData(0, Qt::UserRole, field);
        }
        head->setExpanded(true);
    }
    m_inspector->setItemsExpandable(false);
    auto* copy = namedAction(m_inspector, "AccCopiarValorInfo", QStringLiteral("&Copy value"));
    copy->setShortcut(QKeySequence::Copy);
    // A widget shortcut makes the copy key act only while the details tree has focus, leaving it
    // free elsewhere in the window.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { copyInspectorValue(); });
    m_inspector->addAction(copy);
    m_inspector->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TFormBdPpal::buildMenus() {
    m_infoMenu = new QMenu(this);
    m_infoMenu->setObjectName(QStringLiteral("MenuInfo"));
    // The action group makes the page items exclusive, so exactly one shows as checked, as
    // pageChanged keeps them.
    auto* pages = new QActionGroup(m_infoMenu);
    for (int i = 0; i < InfoPageCount; ++i) {
        auto* item = new QAction(QString::fromLatin1(kPages[i].menuCaption), m_infoMenu);
        item->setObjectName(QStringLiteral("OpcInfo") + QString::fromLatin1(kPages[i].name));
        item->setCheckable(true);
        pages->addAction(item);
        m_infoMenu->addAction(item);
        connect(item, &QAction::triggered, this, [this, i] { Seleccionar_Pagina_Info(i); });
    }
    auto* infoWindow = namedAction(this, "AccVentanaInfo", QStringLiteral("In&formation window"));
    infoWindow->setMenu(m_infoMenu);
    infoWindow->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    // The main part of the information window button passes -1, and requestedInfoPage decides
    // which page that means.
    connect(infoWindow, &QAction::triggered, this, [this] { Seleccionar_Pagina_Info(-1); });
    addAction(infoWindow);

    auto* records = menuBar()->addMenu(QStringLiteral("&Records"));
    records->setObjectName(QStringLiteral("MenuRegistros"));
    // Empty names stand for separators in the Records menu.
    for (const char* name : {"AccVer", "AccEditar", "AccCrear", "AccCopiar", "AccEliminar", "",
                             "AccNavegarSitio", "AccNavegarSitioMinimizar", "", "AccInformes"}) {
        if (*name == 0)
            records->addSeparator();
        else
            records->addAction(findChild<QAction*>(QString::fromLatin1(name)));
    }
    auto* view = menuBar()->addMenu(QStringLiteral("&Display"));
    view->setObjectName(QStringLiteral("MenuVer"));
    view->addAction(m_showFilterBar);
    view->addAction(m_removeAll);
    view->addAction(infoWindow);

    auto* gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("MenucxGrid"));
    for (const char* name : {"AccVer", "AccEditar", "AccCrear", "AccCopiar", "AccEliminar"})
        gridMenu->addAction(findChild<QAction*>(QString::fromLatin1(name)));
    gridMenu->addSeparator();
    gridMenu->addAction(findChild<QAction*>(QStringLiteral("AccNavegarSitio")));
    gridMenu->addAction(findChild<QAction*>(QStringLiteral("AccNavegarSitioMinimizar")));
    gridMenu->addSeparator();
    gridMenu->addAction(infoWindow);
    QTreeView* tree = m_view->treeView();
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        tree, &QWidget::customContextMenuRequested, gridMenu,
        [tree, gridMenu](const QPoint& at) { gridMenu->popup(tree->viewport()->mapToGlobal(at)); });

    if (auto* edition = findChild<QToolBar*>(QStringLiteral("dxBarEdicion"))) {
        edition->addAction(infoWindow);
        if (auto* button = qobject_cast<QToolButton*>(edition->widgetForAction(infoWindow)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

// --- Showing and closing ------------------------------------------------------------------------

void TFormBdPpal::firstShow() {
    // The base setup runs first, because the lines below undo or complete parts of it.
    tFormMdi::firstShow();
    // The base names the label after the field; the keyboard path to the edit stays.
    if (auto* nameLabel = findChild<QLabel*>(QStringLiteral("LblFiltroCampo")))
        nameLabel->setText(QStringLiteral("  &") + nameLabel->text().trimmed() + QLatin1Char(' '));
    // The base gives every part of the splitter a minimum; the pane may still be collapsed.
    m_infoPanel->setMinimumHeight(kPaneMinimum);
    // Set here rather than in buildInfoPane, so the delay is in place before startShowing can
    // start the timer.
    m_afterScrollTimer->setInterval(kSpreadsheetDelayMs);
    GridMemoSetup setup = siteListSetup();
    setup.font = qtFont(optionsRecord().get(opt::rFontInfo), font());
    setup.widthsSlot =
        opt::BlockField{opt::recordsModule.offset + kSitesWidthsOffset, kSitesWidthsLength};
    // The site list is bound to the main query and uses the information font and its own saved
    // column widths.
    m_sites = std::make_unique<tGridMemo>(m_sitesPanel, m_module.QryPpal, std::move(setup));
    if (QWidget* editor = m_sites->window())
        m_sitesPanel->layout()->addWidget(editor);
}

void TFormBdPpal::showEvent(QShowEvent* event) {
    tFormMdi::showEvent(event);
    // m_started is cleared in finishClosing, so a window shown again after a close runs the full
    // start again.
    if (!m_started)
        startShowing();
}

void TFormBdPpal::startShowing() {
    // Set first, because Aplicar_Filtros and mayUpdateInfo do nothing while it is false.
    m_started = true;
    m_afterScrollTimer->stop();
    // Lists are filled before any state is restored, because restoreState looks up the saved group
    // key and year in them.
    fillGroups();
    fillYears();
    const OptionsRecord& options = optionsRecord();
    std::optional<RecordsWindowState> saved;
    // Saved window state is used only while the option to keep window parameters is on.
    if (options.get(opt::fParamVentanas))
        saved = readRecordsWindowState(options.bytes(opt::recordsModule));
    m_filterBar->setVisible(saved && saved->filterBarShown);
    m_showFilterBar->setChecked(saved && saved->filterBarShown);
    if (saved) {
        restoreState(*saved);
    } else {
        Seleccionar_Pagina_Info(InfoAll);
        // With no saved state, the filters are applied with empty inputs, which opens the main
        // query.
        if (auto applied = Aplicar_Filtros(); !applied)
            reportFailure(applied.failure());
    }
    resetFieldAccess(Hay_Password_Programa() ? currentDateTime() : QDateTime());
    // The earlier afterScroll handler is kept so finishClosing can put it back; it is not called
    // while this form's hook is in place.
    m_previousAfterScroll = m_module.QryPpal.afterScroll;
    m_module.QryPpal.afterScroll = [this](engine::DataSet&) { Actualizar_Info(); };
    Actualizar_Info();
}

void TFormBdPpal::restoreState(const RecordsWindowState& state) {
    // The blocker stops setText from starting the typing timer, and m_filtersEnabled keeps the
    // three restorations from filtering one by one; a single apply follows.
    const QSignalBlocker quiet(m_name);
    m_filtersEnabled = false;
    if (state.groupKey >= 0) {
        m_group->setCurrentIndex(m_group->findData(state.groupKey));
        m_removeGroup->setEnabled(m_group->currentIndex() >= 0);
    }
    if (const int year = yearOfSavedIndex(state.yearIndex); year >= 0) {
        selectYear(year);
        m_removeYear->setEnabled(true);
    }
    // Cut to the same length as the edit's maximum, so the stored text and the shown text agree.
    m_name->setText(state.nameText.left(kNameFilterMaxChars));
    m_removeName->setEnabled(!m_name->text().isEmpty());
    m_filtersEnabled = true;
    if (auto applied = Aplicar_Filtros(); !applied)
        reportFailure(applied.failure());
    // A saved height of zero or less falls back to the default.
    m_rememberedHeight = state.paneHeight > 0 ? state.paneHeight : kDefaultInfoPaneHeight;
    Seleccionar_Pagina_Info(state.page);
    // With the None page saved, the pane stays hidden, but its height is remembered for when a
    // page is chosen again.
    if (state.page != InfoNone)
        setInfoPaneHeight(m_rememberedHeight);
}

RecordsWindowState TFormBdPpal::currentState() const {
    RecordsWindowState state;
    // isHidden reports an explicit hide even while the window itself is closing, so the bar's
    // state is read correctly at close.
    state.filterBarShown = !m_filterBar->isHidden();
    state.groupKey = m_group->currentIndex() >= 0 ? m_group->currentData().toLongLong() : -1;
    state.yearIndex =
        m_year->currentIndex() >= 0 ? savedYearIndex(yearOfItem(m_year->currentText())) : -1;
    state.nameText = m_name->text().left(kNameFilterMaxChars);
    state.page = activeInfoPage();
    // A hidden pane reports 0, so the last remembered height is saved instead.
    const int height = infoPaneHeight();
    state.paneHeight = height > 0 ? height : m_rememberedHeight;
    return state;
}

void TFormBdPpal::closeEvent(QCloseEvent* event) {
    tFormMdi::closeEvent(event);
    // Only an accepted close ends the session; a refused close leaves everything in place.
    if (event->isAccepted() && m_started)
        finishClosing();
}

void TFormBdPpal::finishClosing() {
    // Cleared first, so nothing triggered by the steps below filters or updates the pane.
    m_started = false;
    m_filterTimer->stop();
    m_afterScrollTimer->stop();
    m_module.QryPpal.afterScroll = std::move(m_previousAfterScroll);
    m_previousAfterScroll = nullptr;
    m_group->hidePopup();
    // Saved before the query closes, though only widget state is read.
    writeRecordsWindowState(currentState(), optionsRecord().bytes(opt::recordsModule));
    m_editor.reset();
    // Closing the query makes the next Aplicar_Filtros rebuild and open it, even if the filter
    // text is unchanged.
    m_module.QryPpal.close();
}

// --- Filters ------------------------------------------------------------------------------------

void TFormBdPpal::fillYears() {
    // The chosen year is kept by value, because clearing and refilling the list changes its
    // indexes.
    const int chosen = m_year->currentIndex() >= 0 ? yearOfItem(m_year->currentText()) : -1;
    QList<int> years;
    engine::Query query(m_module.DbBds);
    query.setSql(QStringLiteral("select distinct Extract(Year from FechaCreacion) as Anio from %1 "
                                "where FechaCreacion <> NULL")
                     .arg(kBdPpal));
    // On failure the list is still rebuilt, from no years at all.
    if (auto opened = query.open(); !opened)
        reportFailure(opened.failure(),
                      QStringLiteral("The years of the records could not be read."));
    else
        for (query.first(); !query.eof(); query.next())
            years.append(query.value(u"Anio").toInt());
    // The blocker keeps clear and addItems from emitting change signals while the list is rebuilt.
    const QSignalBlocker quiet(m_year);
    m_year->clear();
    m_year->addItems(yearFilterItems(years, currentDateTime().date().year()));
    m_year->setCurrentIndex(-1);
    if (chosen >= 0)
        selectYear(chosen);
}

// A year no record has any more (a filter kept from before) is still offered while chosen.
void TFormBdPpal::selectYear(int year) {
    // Items are the year followed by one space, the same form showPopup and currentState rely on.
    const QString item = QString::number(year) + QLatin1Char(' ');
    int index = m_year->findText(item);
    // A missing year is placed where it would fall in a sorted copy of the items. For example,
    // with items A and C, a new item B gets index 1 and goes between them.
    if (index < 0) {
        QStringList items;
        for (int i = 0; i < m_year->count(); ++i)
            items.append(m_year->itemText(i));
        items.append(item);
        std::sort(items.begin(), items.end());
        index = static_cast<int>(items.indexOf(item));
        m_year->insertItem(index, item);
    }
    m_year->setCurrentIndex(index);
}

void TFormBdPpal::fillGroups() {
    // The chosen group is kept by its Id key, since the refill may change names and order.
    const qint64 chosen = m_group->currentIndex() >= 0 ? m_group->currentData().toLongLong() : -1;
    m_group->clear();
    engine::Query groups(m_module.DbBds);
    groups.setSql(
        QStringLiteral("select Id, sNombre from %1 where pFuncion = %2 order by sNombre NOCASE")
            .arg(kBdGrupos)
            .arg(FunctionGroups));
    // On failure the list stays empty, so no group filter can be chosen.
    if (auto opened = groups.open(); !opened) {
        reportFailure(opened.failure(), QStringLiteral("The groups could not be read."));
        return;
    }
    for (groups.first(); !groups.eof(); groups.next())
        m_group->addItem(groups.value(u"sNombre").toString(), groups.value(u"Id").toLongLong());
    // If the kept key no longer exists, findData gives -1 and no group is chosen.
    m_group->setCurrentIndex(chosen >= 0 ? m_group->findData(chosen) : -1);
}

void TFormBdPpal::filterInputsChanged() {
    if (auto applied = Aplicar_Filtros(); !applied)
        reportFailure(applied.failure());
}

Result<void> TFormBdPpal::Aplicar_Filtros() {
    // Only while shown: a closed window leaves the main query closed.
    if (!m_filtersEnabled || !m_started)
        return {};
    RecordsFilterInputs inputs;
    if (m_group->currentIndex() >= 0)
        inputs.groupKey = m_group->currentData().toLongLong();
    if (m_year->currentIndex() >= 0)
        inputs.yearItem = m_year->currentText();
    inputs.nameText = m_name->text();
    const QString text = recordsFilterText(inputs, TFormModuloDatos::Campo_Nombre(FunctionMain));
    m_removeAll->setEnabled(!text.isEmpty());
    Result<void> rebuilt;
    // The query is rebuilt only when the filter text differs from the one the module holds, or
    // when the query is closed. So repeated calls with the same inputs just refresh the pane.
    if (text != m_module.sFiltroExterno || !m_module.QryPpal.isOpen()) {
        m_module.sFiltroExterno = text;
        rebuilt = rebuildQuery();
        Mostrar_Num_Registros(visibleRecordCount());
    }
    Actualizar_Info();
    // Focus goes back to the grid after a filter change, except while the user is typing a name.
    if (!m_name->hasFocus() && isVisible())
        m_view->treeView()->setFocus();
    return rebuilt;
}

Result<void> TFormBdPpal::rebuildQuery() {
    engine::Query& query = m_module.QryPpal;
    const grids::tInfocxGrid* info = grids::infoOf(m_grid);
    // Without grid info the builder gets no grid query.
    const std::optional<GridQuery> grid = info ? info->gridQuery() : std::nullopt;
    const bool wasOpen = query.isOpen();
    // A failed build is returned as it is. After a successful build, only a query that was closed
    // before is opened here.
    if (auto built = m_module.Construir_Query_Ppal(query, grid); !built || wasOpen)
        return built;
    return query.open();
}

void TFormBdPpal::removeFilter(QToolButton* button) {
    // The user may refuse the removal, which leaves the filter and the button as they were.
    if (!Confirmar_Cancelar_Filtros(false, false))
        return;
    button->setEnabled(false);
    if (button == m_removeGroup) {
        m_group->setCurrentIndex(-1);
    } else if (button == m_removeYear) {
        m_year->setCurrentIndex(-1);
    } else {
        // The blocker keeps clear from restarting the typing timer, and the stop drops any pending
        // apply from earlier typing.
        const QSignalBlocker quiet(m_name);
        m_name->clear();
        m_filterTimer->stop();
    }
    if (auto applied = Aplicar_Filtros(); !applied)
        reportFailure(applied.failure());
}

void TFormBdPpal::removeAllFilters() {
    if (!Confirmar_Cancelar_Filtros(false, true))
        return;
    // Only filters whose remove buttons are enabled are cleared, and the filter is applied once at
    // the end.
    m_filtersEnabled = false;
    if (m_removeGroup->isEnabled()) {
        m_group->setCurrentIndex(-1);
        m_removeGroup->setEnabled(false);
    }
    if (m_removeYear->isEnabled()) {
        m_year->setCurrentIndex(-1);
        m_removeYear->setEnabled(false);
    }
    if (m_removeName->isEnabled()) {
        const QSignalBlocker quiet(m_name);
        m_name->clear();
        m_removeName->setEnabled(false);
        m_filterTimer->stop();
    }
    m_filtersEnabled = true;
    if (auto applied = Aplicar_Filtros(); !applied)
        reportFailure(applied.failure());
}

bool TFormBdPpal::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return tFormMdi::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is ignored, so Enter on the keypad counts as a plain key.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (watched == m_view->treeView() && plain) {
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            editCurrent();
            return true;
        case Qt::Key_Insert:
            addRecord(false);
            return true;
        case Qt::Key_Delete:
            deleteCurrent();
            return true;
        default:
            break;
        }
    }
    // Backspace or Period on the group or year list removes that filter. The key is consumed even
    // when there is nothing to remove, so it never changes the list's selection.
    const bool clears = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Period;
    if (clears && (watched == m_group || watched == m_year)) {
        QToolButton* button = watched == m_group ? m_removeGroup : m_removeYear;
        if (button->isEnabled())
            removeFilter(button);
        return true;
    }
    return tFormMdi::eventFilter(watched, event);
}

// --- Commands -----------------------------------------------------------------------------------

bool TFormBdPpal::hasRecords() const {
    return m_module.QryPpal.isOpen() && !m_module.QryPpal.isEmpty();
}

qint64 TFormBdPpal::currentId() const {
    // -1 means no record: the query is closed or empty.
    return hasRecords() ? m_module.QryPpal.value(u"Id").toLongLong() : -1;
}

bool TFormBdPpal::runEditor(int mode, bool copy) {
    // The edit form is created on first use and then kept until finishClosing.
    if (!m_editor)
        m_editor = std::make_unique<TFormEditarBdPpal>(m_module, this);
    return m_editor->Editar_Registro(mode, copy);
}

void TFormBdPpal::viewRecords() {
    if (!Hay_Registros(hasRecords() ? 1 : 0))
        return;
    editRecord(TFormEditarBdPpal::View, false);
    Actualizar_Info();
}

void TFormBdPpal::editCurrent() {
    auto* action = findChild<QAction*>(QStringLiteral("AccEditar"));
    // Keyboard and message paths do not go through the action, so a disabled edit action is
    // honoured here when records exist.
    if (hasRecords() && action && !action->isEnabled())
        return;
    if (!Hay_Registros(hasRecords() ? 1 : 0))
        return;
    editRecord(TFormEditarBdPpal::Edit, false);
    Actualizar_Navegador();
    Actualizar_Info();
}

void TFormBdPpal::addRecord(bool copy) {
    // A copy needs a record to copy.
    if (copy && !Hay_Registros(hasRecords() ? 1 : 0))
        return;
    // A plain add needs no current record, so only a copy checks for one.
    editRecord(TFormEditarBdPpal::Add, copy);
    Actualizar_Navegador();
    Actualizar_Info();
}

void TFormBdPpal::deleteCurrent() {
    if (!Hay_Registros(hasRecords() ? 1 : 0))
        return;
    editRecord(TFormEditarBdPpal::Delete, false);
    Actualizar_Navegador();
    Actualizar_Info();
}

void TFormBdPpal::openNavigator(bool minimise) {
    if (!hasRecords())
        return;
    Service<NavigatorAccess>::get().open(currentId(), minimise);
}

bool TFormBdPpal::moduleMessage(const WindowMessage& message) {
    switch (message.number()) {
    case msg::kRecordCommand:
        // wParam chooses the command: 0 adds, 1 edits, 2 copies, 3 deletes; other values are left
        // unhandled.
        switch (message.wParam()) {
        case 0:
            addRecord(false);
            return true;
        case 1:
            editCurrent();
            return true;
        case 2:
            addRecord(true);
            return true;
        case 3:
            deleteCurrent();
            return true;
        default:
            return false;
        }
    case msg::kRefreshNavigator:
        Actualizar_Navegador();
        return true;
    default:
        return false;
    }
}

void TFormBdPpal::Actualizar_Acciones(int count) {
    tFormMdi::Actualizar_Acciones(count);
    // A negative count means the grid is asked for the number of visible records. The navigation
    // commands need at least one visible record in an open query.
    const bool any = (count < 0 ? visibleRecordCount() : count) > 0 && hasRecords();
    for (const char* name : {"AccNavegarSitio", "AccNavegarSitioMinimizar"}) {
        if (auto* action = findChild<QAction*>(QString::fromLatin1(name)))
            action->setEnabled(any);
    }
}

// --- Information pane ---------------------------------------------------------------------------

int TFormBdPpal::activeInfoPage() const {
    return m_pages->currentIndex();
}

int TFormBdPpal::infoPaneHeight() const {
    if (m_infoPanel->isHidden())
        return 0;
    const QList<int> sizes = m_splitter->sizes();
    // A part size of 0, as before the first layout, falls back to the remembered height.
    return sizes.size() > 1 && sizes.at(1) > 0 ? sizes.at(1) : m_rememberedHeight;
}

void TFormBdPpal::setInfoPaneHeight(int height) {
    if (height <= 0)
        return;
    m_rememberedHeight = height;
    // While the pane is hidden only the height is remembered, to be applied when pageChanged shows
    // it again.
    if (m_infoPanel->isHidden())
        return;
    // Before layout the splitter has no height, so a total of three times the pane is used: a pane
    // of 200 gets sizes 400 and 200.
    const int total = m_splitter->height() > 0 ? m_splitter->height() : height * 3;
    m_splitter->setSizes({std::max(total - height, 1), height});
}

void TFormBdPpal::Seleccionar_Pagina_Info(int index) {
    const int page = requestedInfoPage(activeInfoPage(), index);
    // Selecting the page already shown emits no currentChanged, so pageChanged is called directly
    // to redo its work.
    if (page == activeInfoPage())
        pageChanged(page);
    else
        m_pages->setCurrentIndex(page);
}

void TFormBdPpal::pageChanged(int index) {
    const QList<QAction*> items = m_infoMenu->actions();
    if (index >= 0 && index < items.size())
        items.at(index)->setChecked(true);
    // Choosing None remembers the pane's height if it has one, hides the pane and stops any
    // pending spreadsheet load.
    if (index == InfoNone) {
        if (!m_infoPanel->isHidden()) {
            const QList<int> sizes = m_splitter->sizes();
            if (sizes.size() > 1 && sizes.at(1) > 0)
                m_rememberedHeight = sizes.at(1);
            m_infoPanel->hide();
        }
        m_afterScrollTimer->stop();
        return;
    }
    if (m_infoPanel->isHidden()) {
        m_infoPanel->show();
        setInfoPaneHeight(m_rememberedHeight);
    }
    if (index == InfoImage)
        loadPicture();
    if (index == InfoAll)
        refreshInspector();
    // The pane is refreshed with automatic page changes turned off, so it cannot switch away from
    // the page just chosen; the earlier setting is then restored.
    if (index == InfoSpreadsheet) {
        const bool wasAutomatic = m_automaticPageChange;
        m_automaticPageChange = false;
        Actualizar_Info();
        m_automaticPageChange = wasAutomatic;
    }
}

bool TFormBdPpal::mayUpdateInfo() const {
    if (!m_started || !m_module.QryPpal.isOpen())
        return false;
    // Only while browsing: during an edit or insert the current values are not settled.
    if (m_module.QryPpal.state() != engine::DataSetState::Browse)
        return false;
    // Not while a dialog of the program's stands over the main window.
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == QWidget::window();
}

InfoPageMarks TFormBdPpal::currentMarks() const {
    InfoPageMarks marks{};
    const engine::Query& query = m_module.QryPpal;
    if (!hasRecords())
        return marks;
    // A field counts as filled when it is neither null nor empty text.
    const auto holds = [&query](const char16_t* field) {
        const QVariant value = query.value(QStringView(field));
        return !value.isNull() && !value.toString().isEmpty();
    };
    marks[InfoSites] = holds(u"mPasswords");
    marks[InfoNotes] = holds(u"mNotas");
    marks[InfoDocument] = holds(u"mDocRtf");
    marks[InfoImage] = !query.value(u"Imagen").toByteArray().isEmpty();
    // Runs a count query on the blob table for the current record.
    marks[InfoSpreadsheet] = recordHasSpreadsheet(currentId());
    return marks;
}

void TFormBdPpal::showMarks(const InfoPageMarks& marks) {
    const QIcon marker = style()->standardIcon(QStyle::SP_DialogApplyButton);
    // Only content pages are marked; the complete-information and none pages never get an icon.
    for (const int page : {InfoSites, InfoNotes, InfoDocument, InfoSpreadsheet, InfoImage})
        m_pages->setTabIcon(page, marks[page] ? marker : QIcon());
}

bool TFormBdPpal::recordHasSpreadsheet(qint64 id) const {
    // The -1 for no record, and any Id of zero or less, need no query.
    if (id <= 0)
        return false;
    engine::Query probe(m_module.DbBds);
    probe.setSql(
        QStringLiteral("select count(*) as n from %1 where TipoBlob = %2 and pFuncion = %3 "
                       "and pRegistro = %4")
            .arg(kBdBlobs)
            .arg(kBlobSpreadsheet)
            .arg(FunctionMain)
            .arg(id));
    // A failed or empty query counts as having no spreadsheet.
    return probe.open().ok() && !probe.isEmpty() && probe.value(0).toInt() > 0;
}

void TFormBdPpal::Actualizar_Info() {
    // Record moves call this through the afterScroll hook, so it returns early outside a shown
    // session, outside browsing and under a foreign modal dialog.
    if (!mayUpdateInfo())
        return;
    const engine::Query& query = m_module.QryPpal;
    const bool any = hasRecords();
    if (activeInfoPage() == InfoImage)
        loadPicture();

    const QVariant document = any ? query.value(u"mDocRtf") : QVariant();
    const QString documentText = document.toString();
    m_document->setToolTip(
        bytesHint(QStringLiteral("Text document"), documentText.size(), document.isNull()));
    // An empty document skips the conversion and clears the page.
    m_document->setPlainText(documentText.isEmpty() ? QString() : documentPlainText(documentText));
    const QVariant notes = any ? query.value(u"mNotas") : QVariant();
    const engine::Field* notesField = query.field(u"mNotas");
    // The notes tooltip uses the field's display label when it has one, and "Notes" otherwise.
    const QString notesLabel = notesField && !notesField->displayLabel.isEmpty()
                                   ? notesField->displayLabel
                                   : QStringLiteral("Notes");
    m_notes->setToolTip(bytesHint(notesLabel, notes.toString().size(), notes.isNull()));
    m_notes->setPlainText(notes.toString());

    const InfoPageMarks marks = currentMarks();
    showMarks(marks);
    if (m_sites)
        m_sites->Cargar_Lista();

    if (m_automaticPageChange && optionsRecord().get(opt::fCambiarVentanaInfo)) {
        // automaticInfoPage decides from the marks whether to switch pages. setCurrentIndex emits
        // currentChanged, which runs pageChanged for the new page.
        const int page = automaticInfoPage(activeInfoPage(), marks);
        if (page != activeInfoPage())
            m_pages->setCurrentIndex(page); // runs the page change
    }

    if (activeInfoPage() == InfoSpreadsheet) {
        // The page is cleared and the record noted now; the status is loaded only after the delay,
        // by loadSpreadsheet.
        m_spreadsheet->clear();
        m_spreadsheetId = currentId();
        m_afterScrollTimer->start();
    } else {
        m_afterScrollTimer->stop();
    }
    refreshInspector();
}

void TFormBdPpal::loadSpreadsheet() {
    m_afterScrollTimer->stop();
    if (!hasRecords()) {
        m_spreadsheet->clear();
        return;
    }
    const qint64 id = currentId();
    // If the current record differs from the one noted when the timer started, the wait starts
    // over for the new record.
    if (id != m_spreadsheetId) {
        // The user moved on meanwhile: wait for the record where they stop.
        m_spreadsheetId = id;
        m_afterScrollTimer->start();
        return;
    }
    // Only whether a spreadsheet exists is shown, not its contents.
    m_spreadsheet->setText(recordHasSpreadsheet(id)
                               ? QStringLiteral("This record has a spreadsheet.")
                               : QStringLiteral("This record has no spreadsheet."));
}

QString TFormBdPpal::spreadsheetText() const {
    return m_spreadsheet->text();
}

void TFormBdPpal::loadPicture() {
    const QByteArray bytes =
        hasRecords() ? m_module.QryPpal.value(u"Imagen").toByteArray() : QByteArray();
    showStoredPicture(m_picture, nullptr, bytes);
    m_picture->setToolTip(pictureHint(bytes.size()));
}

void TFormBdPpal::refreshInspector() {
    // Nothing is done unless the complete-information page is showing; pageChanged refreshes it
    // when that page is chosen.
    if (activeInfoPage() != InfoAll)
        return;
    const engine::Query& query = m_module.QryPpal;
    const bool any = hasRecords();
    for (int c = 0; c < m_inspector->topLevelItemCount(); ++c) {
        QTreeWidgetItem* category = m_inspector->topLevelItem(c);
        for (int r = 0; r < category->childCount(); ++r) {
            QTreeWidgetItem* row = category->child(r);
            const QString field = row->data(0, Qt::UserRole).toString();
            QString shown;
            if (any && field == u"Imagen") {
                const QByteArray bytes = query.value(u"Imagen").toByteArray();
                shown = bytes.isEmpty() ? QString() : pictureHint(bytes.size());
            } else if (any && field == u"mPasswords") {
                // Stored site data is shown only in the form Texto_Passwords_Visible returns.
                shown = Texto_Passwords_Visible(query.value(u"mPasswords").toString());
            } else if (any) {
                const QVariant value = query.value(field);
                // Date-time values use kDateTimeFormat; other fields use the query's own text for
                // them.
                shown = value.typeId() == QMetaType::QDateTime
                            ? value.toDateTime().toString(QLatin1String(kDateTimeFormat))
                            : query.text(field);
            }
            // Each value fits on one line: "a\r\nb" becomes "a \nb" and then, after simplified, "a
            // b".
            row->setText(1,
                         QString(shown).replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified());
        }
    }
}

void TFormBdPpal::copyInspectorValue() {
    const QTreeWidgetItem* row = m_inspector->currentItem();
    if (!row || !hasRecords())
        return;
    const QString field = row->data(0, Qt::UserRole).toString();
    // Category rows have no field, so copying one does nothing.
    if (field.isEmpty())
        return;
    if (field == u"mPasswords") {
        // Sites are copied in full, as tab-separated lines, and only when access to confidential
        // fields is granted; otherwise nothing is copied.
        if (!Acceso_Campos_Confidenciales())
            return;
        copySecret(readableSites(m_module.QryPpal.value(u"mPasswords").toString()));
        return;
    }
    // Other fields copy the one-line text shown in the details tree.
    Service<ClipboardAccess>::get().setText(row->text(1), false);
}

// --- Look ---------------------------------------------------------------------------------------

void TFormBdPpal::Aplicar_Apariencia() {
    tFormMdi::Aplicar_Apariencia();
    const OptionsRecord& options = optionsRecord();
    const Colour info = options.get(opt::cControlesInfo);
    // The site panel gets a background only when an information colour is set; otherwise it keeps
    // its current style.
    if (info != opt::kNoColour) {
        const QString colour = QColor(redOf(info), greenOf(info), blueOf(info)).name();
        m_sitesPanel->setStyleSheet(
            QStringLiteral("#PanelPasswords { background-color: %1; }").arg(colour));
    }
    if (m_sites)
        m_sites->Refrescar_Lista();
}

} // namespace tovik
