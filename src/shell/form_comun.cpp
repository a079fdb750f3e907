/*
 * Builds, in one widget that never appears on screen, the actions and menus that module windows
 * share, and passes most of them on to the active module as posted window messages. Each action is
 * found by object name through action(), and its available property caps what setActionEnabled may
 * turn on. The constructor creates the actions before the menus, because the menus look the
 * actions up by name. The newest instance is reachable through current(). The widget also installs
 * a per-window key filter for find and locate, and keeps the print styles it loads at
 * construction.
 */
#include "shell/form_comun.h"

#include "data/catalogue.h"
#include "errors/error_reporter.h"
#include "shell/active_module.h"
#include "shell/form_mdi.h"
#include "shell/image_viewer_access.h"
#include "shell/window_messages.h"
#include "util/help.h"
#include "util/message_dialogs.h"
#include "util/shell_open.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace tovik {

namespace {

// A QPointer clears itself when its widget is deleted by any route, so current() cannot hand out a
// dangling pointer.
QPointer<TFormComun>& currentInstance() {
    static QPointer<TFormComun> instance;
    return instance;
}

// Property on each action recording whether it may ever be enabled.
constexpr char kAvailableProperty[] = "available";
// The filter's object name, used to find it among a window's direct children.
constexpr char kKeyFilterName[] = "SharedKeyFilter";

// The toolbars a module window may have, with the actions that show and hide them.
struct ToolbarToggle {
    const char* action;
    const char* toolbar;
    const char* caption;
};
// Each entry ties a checkable action to the object name of a toolbar looked up in the active
// module, and gives the action its caption.
constexpr ToolbarToggle kToolbarToggles[] = {
    {"AccVerBarraTitulo", "dxBarTitulo", "Title toolbar"},
    {"AccVerBarraFiltros", "dxBarFiltros", "Filters toolbar"},
    {"AccVerBarraEdicion", "dxBarEdicion", "Edition toolbar"},
    {"AccVerBarraGrupos", "dxBarGrupos", "Groups toolbar"},
};

// Runs find, repeat find and locate when their keys are released in a window.
class SharedKeyFilter final : public QObject {
public:
    // Parenting to the window makes the filter a direct child, so Instalar_Teclas can find it by
    // name, and it is destroyed along with the window.
    SharedKeyFilter(TFormComun& comun, QWidget* window)
        : QObject(window)
        , m_comun(&comun) {
        setObjectName(QString::fromLatin1(kKeyFilterName));
    }

    // Only real releases count, not auto-repeats, so holding a key fires once. The released
    // combination must equal the action's shortcut exactly, such as Ctrl+F for find. The event is
    // never consumed, so the window still gets the key. The guarded m_comun silences the filter
    // once the shared widget is gone.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyRelease || !m_comun)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat())
            return false;
        const QKeySequence released(key->keyCombination());
        // Only enabled actions fire, and the first match ends the search.
        for (const char* name : {"AccBuscar", "AccRepBuscar", "AccLocalizar"}) {
            QAction* action = m_comun->action(QString::fromLatin1(name));
            if (action && action->isEnabled() && action->shortcut() == released) {
                action->trigger();
                return false;
            }
        }
        return false;
    }

private:
    QPointer<TFormComun> m_comun;
};

} // namespace

// A new instance replaces any earlier one as current(). createMenus adds actions by name, so it
// must follow the calls that create them.
TFormComun::TFormComun(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FormComun"));
    setAttribute(Qt::WA_DontShowOnScreen);
    currentInstance() = this;
    createRecordActions();
    createMenuActions();
    createAttachmentActions();
    createToolbarActions();
    createMenus();
    createMemoMenu();
    // A missing or unreadable styles file leaves the built-in styles; it is written again the
    // next time a style is saved.
    static_cast<void>(m_printStyles.load(printStylesPath()));
}

TFormComun::~TFormComun() {
    // Clears the shared pointer only while it still refers to this instance, so destroying an
    // older instance leaves a newer one reachable.
    if (currentInstance() == this)
        currentInstance() = nullptr;
}

TFormComun* TFormComun::current() {
    return currentInstance();
}

QAction* TFormComun::action(const QString& name) const {
    // Looks among this widget's children by object name; the result is null for a name that was
    // never created.
    return findChild<QAction*>(name);
}

QMenu* TFormComun::menu(const QString& name) const {
    return findChild<QMenu*>(name);
}

bool TFormComun::isAvailable(const QAction* action) const {
    // A null action, or one without the property, counts as unavailable.
    return action && action->property(kAvailableProperty).toBool();
}

void TFormComun::setActionEnabled(const QString& name, bool enabled) {
    // An action created as unavailable stays disabled whatever enabled says; unknown names are
    // ignored.
    if (QAction* found = action(name))
        found->setEnabled(enabled && isAvailable(found));
}

QStringList TFormComun::functionNames(bool plural) {
    // Splits the singular or the plural list at each semicolon, keeping empty entries.
    return (plural ? functionNamesPlural() : functionNamesSingular()).split(QLatin1Char(';'));
}

QAction* TFormComun::createAction(const char* name, const QString& text,
                                  const QKeySequence& shortcut, int helpContext, bool available) {
    // Parented to this widget so action() finds it by name. A help context of 0 sets no property,
    // and an unavailable action starts disabled.
    auto* created = new QAction(text, this);
    created->setObjectName(QString::fromLatin1(name));
    created->setShortcut(shortcut);
    created->setProperty(kAvailableProperty, available);
    if (helpContext != 0)
        created->setProperty(kHelpContextProperty, helpContext);
    created->setEnabled(available);
    return created;
}

void TFormComun::forward(const char* name, int number, int wParam, int lParam) {
    // Does nothing unless the action already exists, so each forward must follow its createAction.
    // Each call adds one more connection, and the message goes to the module that is active when
    // the action fires, not when it was connected.
    QAction* found = action(QString::fromLatin1(name));
    if (!found)
        return;
    connect(found, &QAction::triggered, this, [number, wParam, lParam] {
        postWindowMessage(Modulo_Activo(), number, wParam, lParam);
    });
}

bool TFormComun::mainWindowActive() const {
    // False while no main window is set.
    return m_mainWindow && m_mainWindow->isActiveWindow();
}

void TFormComun::pressMainWindowButton(const char* name) {
    if (!m_mainWindow)
        return;
    // Opens the drop-down menu of a main-window tool button found by object name; a missing button
    // does nothing.
    if (auto* button = m_mainWindow->findChild<QToolButton*>(QString::fromLatin1(name)))
        button->showMenu();
}

// --- Actions ------------------------------------------------------------------------------------

void TFormComun::createRecordActions() {
    createAction("AccEditar", QStringLiteral("&Edit"), QKeySequence(Qt::Key_Return));
    createAction("AccCrear", QStringLiteral("&Add"), QKeySequence(Qt::Key_Insert));
    createAction("AccCopiar", QStringLiteral("&Copy"), QKeySequence(Qt::ALT | Qt::Key_Insert));
    createAction("AccEliminar", QStringLiteral("&Delete"), QKeySequence(Qt::Key_Delete));
    createAction("AccInformes", QStringLiteral("&Reports"), QKeySequence(Qt::CTRL | Qt::Key_P));
    // The five record commands share one message number and differ only in wParam: add 0, edit 1,
    // copy 2, delete 3, reports 4.
    forward("AccCrear", msg::kRecordCommand, 0);
    forward("AccEditar", msg::kRecordCommand, 1);
    forward("AccCopiar", msg::kRecordCommand, 2);
    forward("AccEliminar", msg::kRecordCommand, 3);
    forward("AccInformes", msg::kRecordCommand, 4);

    createAction("AccBuscar", QStringLiteral("&Find text"), QKeySequence(Qt::CTRL | Qt::Key_F));
    createAction("AccRepBuscar", QStringLiteral("&Repeat search"),
                 QKeySequence(Qt::CTRL | Qt::Key_R));
    // Find and repeat find are the same message with wParam 0 or 1; their shortcuts, and locate's,
    // also fire through SharedKeyFilter on key release.
    forward("AccBuscar", msg::kFindText, 0);
    forward("AccRepBuscar", msg::kFindText, 1);
    QAction* locate = createAction("AccLocalizar", QStringLiteral("&Locate a record"),
                                   QKeySequence(Qt::CTRL | Qt::Key_L));
    locate->setToolTip(QStringLiteral("Locate a record"));
    locate->setStatusTip(QStringLiteral("Locate a record by its description"));
    forward("AccLocalizar", msg::kLocateRecord);
    createAction("AccBorrarDisponibles", QStringLiteral("Delete the available records"));
    forward("AccBorrarDisponibles", msg::kDeleteAvailable);

    QAction* close =
        createAction("AccCerrarFuncion", QStringLiteral("&Close"), QKeySequence(Qt::Key_Escape));
    // Closing waits for the event loop and is tied to the module through a QPointer, so a module
    // deleted before the timer fires is never touched.
    connect(close, &QAction::triggered, this, [] {
        QPointer<QWidget> target = Modulo_Activo();
        if (target)
            QTimer::singleShot(0, target, [target] { target->close(); });
    });
    createAction("AccVerListaGrupos", QStringLiteral("Show the groups list"));
    createAction("AccOcultarListaGrupos", QStringLiteral("Hide the groups list"));
    forward("AccVerListaGrupos", msg::kGroupsList);
    forward("AccOcultarListaGrupos", msg::kGroupsList);
}

// Import and export, embedded documents, e-mail and history: their windows come later, so the
// actions exist and stay disabled.
void TFormComun::createMenuActions() {
    QAction* importExport =
        createAction("AccImpExp", QStringLiteral("&Import/Export"), {}, 24920, false);
    // With the main window active, the action opens that window's own Import/Export button menu;
    // otherwise the active module gets the menu message.
    connect(importExport, &QAction::triggered, this, [this] {
        if (mainWindowActive())
            pressMainWindowButton("BtnImpExp");
        else
            postWindowMessage(Modulo_Activo(), msg::kImportExportMenu, 1);
    });
    createAction("AccImportarTovik", QStringLiteral("Import records in the program's format"), {},
                 24926, false);
    createAction("AccImportarTexto", QStringLiteral("Import records from a text file"), {}, 24928,
                 false);
    createAction("AccExportarTovik", QStringLiteral("Export records in the program's format"), {},
                 24922, false);
    createAction("AccExportarTexto", QStringLiteral("Export records to a text file"), {}, 24924,
                 false);
    createAction("AccExportarHtml", QStringLiteral("Export records to an HTML file"), {}, 24910,
                 false);
    // wParam picks the direction (0 import, 1 export) and lParam the format, in the order the
    // actions are listed.
    forward("AccImportarTovik", msg::kImportExport, 0, 0);
    forward("AccImportarTexto", msg::kImportExport, 0, 1);
    forward("AccExportarTovik", msg::kImportExport, 1, 0);
    forward("AccExportarTexto", msg::kImportExport, 1, 1);
    forward("AccExportarHtml", msg::kImportExport, 1, 2);

    QAction* embedded =
        createAction("AccMenuOle", QStringLiteral("Embedded &documents"), {}, 24950, false);
    // Here the message goes only to a module that is a tFormMdi; any other active window gets
    // nothing.
    connect(embedded, &QAction::triggered, this, [this] {
        if (mainWindowActive())
            pressMainWindowButton("BtnOle");
        else if (qobject_cast<tFormMdi*>(Modulo_Activo()))
            postWindowMessage(Modulo_Activo(), msg::kEmbeddedDocumentMenu);
    });
    struct Embedded {
        const char* name;
        const char* text;
        int wParam;
        int lParam;
    };
    // wParam picks the operation; for insert (3), lParam picks the kind of document.
    static constexpr Embedded kEmbedded[] = {
        {"AccVerOle", "View the embedded document", 1, 0},
        {"AccEditarOle", "Edit the embedded document", 2, 0},
        {"AccEliminarOle", "Delete the embedded document", 4, 0},
        {"AccInsertarOtro", "Insert another document", 3, 0},
        {"AccInsertarWord", "Insert a word-processor document", 3, 1},
        {"AccInsertarExcel", "Insert a spreadsheet document", 3, 2}};
    for (const Embedded& entry : kEmbedded) {
        createAction(entry.name, QString::fromLatin1(entry.text), {}, 24950, false);
        forward(entry.name, msg::kEmbeddedDocument, entry.wParam, entry.lParam);
    }

    QAction* email = createAction("AccMenuEmail", QStringLiteral("&E-mail"), {}, 24960, false);
    connect(email, &QAction::triggered, this, [this] {
        if (mainWindowActive())
            pressMainWindowButton("BtnEmail");
        else
            postWindowMessage(Modulo_Activo(), msg::kEmailMenu, 1);
    });
    struct Email {
        const char* name;
        const char* text;
        int help;
    };
    static constexpr Email kEmail[] = {
        {"AccEmailRegistroInfo", "Send the record's information", 24961},
        {"AccEmailRegistroTovik", "Send the current record in the program's format", 24963},
        {"AccEmailRegistroTxt", "Send the current record as text", 24962},
        {"AccEmailRegistrosTovik", "Send all the records in the program's format", 24964},
        {"AccEmailRegistrosTxt", "Send all the records as text", 24965}};
    // wParam is the row index from 0 to 4, so reordering kEmail changes the message that each
    // action sends.
    for (int i = 0; i < 5; ++i) {
        createAction(kEmail[i].name, QString::fromLatin1(kEmail[i].text), {}, kEmail[i].help,
                     false);
        forward(kEmail[i].name, msg::kEmail, i);
    }

    QAction* history =
        createAction("AccHistorial", QStringLiteral("Record &history"), {}, 0, false);
    QAction* historyButton =
        createAction("AccBtnHistorial", QStringLiteral("Record history"), {}, 0, false);
    createAction("AccCrearHistorial", QStringLiteral("Add a history entry"), {}, 0, false);
    QAction* editHistory = createAction("AccEditarHistorial", QStringLiteral("Edit the history"),
                                        QKeySequence(Qt::CTRL | Qt::Key_H), 0, false);
    createAction("AccInformeHistorial", QStringLiteral("History report"), {}, 0, false);
    // From the main window the menu entry triggers the edit-history action; elsewhere it posts the
    // history message to the module.
    connect(history, &QAction::triggered, this, [this, editHistory] {
        if (mainWindowActive())
            editHistory->trigger();
        else
            postWindowMessage(Modulo_Activo(), msg::kHistory, 1);
    });
    // The button does both: it posts the history message, then triggers edit history, which posts
    // kEditHistory too whenever that action is enabled.
    connect(historyButton, &QAction::triggered, this, [editHistory] {
        postWindowMessage(Modulo_Activo(), msg::kHistory, 1);
        editHistory->trigger();
    });
    forward("AccCrearHistorial", msg::kAddHistory);
    forward("AccEditarHistorial", msg::kEditHistory);
    forward("AccInformeHistorial", msg::kHistoryReport);
}

void TFormComun::createAttachmentActions() {
    // The document and spreadsheet editors come later.
    createAction("AccEditarDocRtf", QStringLiteral("&Edit the document"), {}, 0, false);
    createAction("AccVerDocRtf", QStringLiteral("&View the document"), {}, 0, false);
    createAction("AccEliminarDocRtf", QStringLiteral("&Delete the document"), {}, 0, false);
    createAction("AccImprimirDocRtf", QStringLiteral("&Print the document"), {}, 0, false);
    createAction("AccEditarHojaCalc", QStringLiteral("&Edit the spreadsheet"), {}, 0, false);
    createAction("AccVerHojaCalc", QStringLiteral("&View the spreadsheet"), {}, 0, false);
    createAction("AccEliminarHojaCalc", QStringLiteral("&Delete the spreadsheet"), {}, 0, false);
    createAction("AccImprimirHojaCalc", QStringLiteral("&Print the spreadsheet"), {}, 0, false);

    // The image actions are available from the start; viewing, adding, deleting and saving all act
    // on the active module.
    QAction* add = createAction("AccNuevaImagen", QStringLiteral("&Add an image"));
    connect(add, &QAction::triggered, this, &TFormComun::chooseAndAddPicture);
    QAction* view = createAction("AccVerImagen", QStringLiteral("&View the image"));
    connect(view, &QAction::triggered, this, [] {
        // Only a tFormMdi module has an image to show; any other active window is ignored.
        if (auto* module = qobject_cast<tFormMdi*>(Modulo_Activo()))
            Service<ImageViewerAccess>::get().open(*module);
    });
    QAction* remove = createAction("AccEliminarImagen", QStringLiteral("&Delete the image"));
    connect(remove, &QAction::triggered, this, [this] { deletePicture(); });
    createAction("AccImprimirImagen", QStringLiteral("&Print the image"), {}, 0, false);
    QAction* save = createAction("ExportImageAction", QStringLiteral("&Save the image as..."));
    connect(save, &QAction::triggered, this, &TFormComun::chooseAndExportPicture);
}

void TFormComun::createToolbarActions() {
    // Exists to carry the toolbars submenu that createMenus attaches to it.
    QAction* toolbars = createAction("AccVerBarras", QStringLiteral("View toolbars"));
    static_cast<void>(toolbars);
    for (const ToolbarToggle& toggle : kToolbarToggles) {
        QAction* created = createAction(toggle.action, QString::fromLatin1(toggle.caption));
        created->setCheckable(true);
        // The pointer refers to a string literal in kToolbarToggles, so capturing it by value
        // stays valid for the program's life.
        const char* bar = toggle.toolbar;
        connect(created, &QAction::triggered, this, [this, bar] { toggleToolbar(bar); });
    }
}

void TFormComun::toggleToolbar(const char* name) {
    // Acts only when the active module is a QMainWindow holding a toolbar with that object name.
    auto* module = qobject_cast<QMainWindow*>(Modulo_Activo());
    if (!module)
        return;
    if (auto* toolbar = module->findChild<QToolBar*>(QString::fromLatin1(name)))
        toolbar->setVisible(!toolbar->isVisible());
}

void TFormComun::fillToolbarMenu() {
    auto* module = qobject_cast<QMainWindow*>(Modulo_Activo());
    // Runs just before the submenu opens. Entries for toolbars the active module lacks are hidden,
    // and each check mark mirrors the toolbar's current visibility, so a toolbar hidden some other
    // way shows unchecked.
    for (const ToolbarToggle& toggle : kToolbarToggles) {
        QAction* entry = action(QString::fromLatin1(toggle.action));
        auto* toolbar =
            module ? module->findChild<QToolBar*>(QString::fromLatin1(toggle.toolbar)) : nullptr;
        entry->setVisible(toolbar != nullptr);
        entry->setChecked(toolbar && toolbar->isVisible());
    }
}

// --- Menus --------------------------------------------------------------------------------------

void TFormComun::createMenus() {
    // In the list, "-" stands for a separator, and every other item is an action name that must
    // already exist.
    auto makeMenu = [this](const char* name, const QString& title,
                           std::initializer_list<const char*> items) {
        auto* created = new QMenu(title, this);
        created->setObjectName(QString::fromLatin1(name));
        for (const char* item : items) {
            if (qstrcmp(item, "-") == 0)
                created->addSeparator();
            else
                created->addAction(action(QString::fromLatin1(item)));
        }
        return created;
    };
    QMenu* toolbars = makeMenu(
        "MenuVerBarras", QStringLiteral("View toolbars"),
        {"AccVerBarraTitulo", "AccVerBarraFiltros", "AccVerBarraEdicion", "AccVerBarraGrupos"});
    // The toolbar entries are refreshed each time the submenu opens.
    connect(toolbars, &QMenu::aboutToShow, this, &TFormComun::fillToolbarMenu);
    action(QStringLiteral("AccVerBarras"))->setMenu(toolbars);
    makeMenu("MenuEdicion", QStringLiteral("Edit"),
             {"AccEditar", "AccCrear", "AccCopiar", "AccEliminar", "AccInformes", "-",
              "AccVerBarras", "-", "AccCerrarFuncion"});
    makeMenu("MenuDocRtf", QStringLiteral("Document"),
             {"AccVerDocRtf", "AccEditarDocRtf", "AccEliminarDocRtf", "-", "AccImprimirDocRtf"});
    makeMenu(
        "MenuHojaCalc", QStringLiteral("Spreadsheet"),
        {"AccVerHojaCalc", "AccEditarHojaCalc", "AccEliminarHojaCalc", "-", "AccImprimirHojaCalc"});
    QMenu* pictures = makeMenu("MenuImagen", QStringLiteral("Image"),
                               {"AccVerImagen", "AccNuevaImagen", "AccEliminarImagen",
                                "ExportImageAction", "-", "AccImprimirImagen"});
    // The image entries are brought up to date each time the menu opens.
    connect(pictures, &QMenu::aboutToShow, this, &TFormComun::updatePictureMenu);
    makeMenu("MenuEmail", QStringLiteral("E-mail"),
             {"AccEmailRegistroInfo", "AccEmailRegistroTxt", "AccEmailRegistroTovik", "-",
              "AccEmailRegistrosTxt", "AccEmailRegistrosTovik"});
    makeMenu("MenuHistorial", QStringLiteral("History"),
             {"AccCrearHistorial", "AccEditarHistorial", "-", "AccInformeHistorial"});
    makeMenu("MenuImpExp", QStringLiteral("Import/Export"),
             {"AccImportarTovik", "AccImportarTexto", "-", "AccExportarTovik", "AccExportarTexto",
              "AccExportarHtml"});
    makeMenu("MenuOle", QStringLiteral("Embedded documents"),
             {"AccVerOle", "AccEditarOle", "-", "AccInsertarOtro", "AccInsertarWord",
              "AccInsertarExcel", "-", "AccEliminarOle"});
}

// --- Keys ---------------------------------------------------------------------------------------

void TFormComun::Instalar_Teclas(QWidget* window, bool on) {
    // With on false, any installed filter is removed and deleted. With on true, a window that
    // already has one is refused with a warning, so a key never fires its action twice.
    if (!window)
        return;
    auto* installed = window->findChild<QObject*>(QString::fromLatin1(kKeyFilterName),
                                                  Qt::FindDirectChildrenOnly);
    if (!on) {
        if (installed) {
            window->removeEventFilter(installed);
            delete installed;
        }
        return;
    }
    if (installed) {
        Mostrar_Aviso(QStringLiteral("Error"), QStringLiteral("Form.OnKeyUp asignado"),
                      MessageKind::Warning);
        return;
    }
    // The window owns the filter, and the filter holds only a guarded pointer back to this widget.
    window->installEventFilter(new SharedKeyFilter(*this, window));
}

// --- Print styles -------------------------------------------------------------------------------

Result<void> TFormComun::savePrintStyles() {
    // A failure is reported here and also returned, so the caller can act on it as well.
    Result<void> saved = m_printStyles.save(printStylesPath());
    if (!saved)
        reportFailure(saved.failure());
    return saved;
}

bool openDocumentLink(const QString& link) {
    // Passes back whatever Abrir_Documento returns for the link.
    return Abrir_Documento(link);
}

} // namespace tovik
