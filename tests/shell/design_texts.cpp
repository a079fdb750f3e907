/*
 * Finds the texts a window's design shows, so translation tests can check that the language table
 * covers them, and builds every window of the program for those tests. designTexts walks all
 * descendants of a window and skips what Qt makes itself and what is marked as set by code. It
 * hands actions and widgets to collectors that fill a Collector stamped with the window's class.
 * uncovered and rowFor compare those texts with the table's rows, and controlsWithoutName checks
 * reachable controls for a name. WindowCatalogue opens a data folder and its BdConfig table once,
 * then holds one factory per window that builds it over that shared state.
 */
#include "design_texts.h"

#include "backup/form_hacer_backup.h"
#include "backup/form_restaurar_backup.h"
#include "data/form_estructura_bd.h"
#include "data/form_progreso.h"
#include "data/form_reindexar_bd.h"
#include "data_folder_fixture.h"
#include "engine/table.h"
#include "errors/form_aviso_opcional.h"
#include "errors/form_avisos.h"
#include "grids/filter_builder_dialog.h"
#include "grids/form_config.h"
#include "grids/form_editar_config.h"
#include "grids/memo_button_edit.h"
#include "options/translation.h"
#include "records/form_bd_ppal.h"
#include "records/form_buscar_texto.h"
#include "records/form_editar_bd_ppal.h"
#include "records/form_editar_grupo.h"
#include "records/form_editar_pais.h"
#include "records/form_grupos.h"
#include "records/form_localizar_registro.h"
#include "records/form_paises.h"
#include "records/form_ver_imagenes.h"
#include "records/form_ver_memo.h"
#include "records/locate_query.h"
#include "security/form_generador_passwords.h"
#include "security/form_palabra_acceso.h"
#include "security/form_password.h"
#include "security/form_passwords.h"
#include "security/security_warnings.h"
#include "shell/form_acercade.h"
#include "shell/form_comun.h"
#include "shell/form_opciones_dialog.h"
#include "shell/form_principal.h"
#include "shell/help_window.h"
#include "shell/idle_lock_windows.h"
#include "shell/splash_window.h"
#include "shell/table_translator.h"
#include "util/calculator_window.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

namespace tovik::test {

namespace {

// Object names starting with qt_ or _q_ are the only sign used here that Qt made a part.
bool isQtPart(const QObject& object) {
    const QString name = object.objectName();
    return name.startsWith(QStringLiteral("qt_")) || name.startsWith(QStringLiteral("_q_"));
}

// Parts that Qt makes inside its own controls carry no design text of ours: the insides of
// combo boxes, spin boxes and line edits, the standard buttons of button boxes, and anything
// below an object Qt named itself.
bool insideQtControl(const QObject& object, const QWidget& window) {
    if (isQtPart(object))
        return true;
    // A button whose parent is a button box is decided here. A standard button is Qt's; any other
    // button placed in the box is ours and counts, whatever its higher ancestors are.
    if (auto* button = qobject_cast<const QAbstractButton*>(&object)) {
        if (auto* box = qobject_cast<const QDialogButtonBox*>(button->parent()))
            return box->standardButton(const_cast<QAbstractButton*>(button)) !=
                   QDialogButtonBox::NoButton;
    }
    // The walk starts at the parent and stops before the window, so the window's own type or name
    // never counts as a Qt control.
    for (const QObject* up = object.parent(); up && up != &window; up = up->parent()) {
        if (isQtPart(*up) || qobject_cast<const QComboBox*>(up) ||
            qobject_cast<const QAbstractSpinBox*>(up) || qobject_cast<const QLineEdit*>(up))
            return true;
    }
    return false;
}

// The component, or a part of the window that holds it, has its texts set by code.
bool hasDynamicText(const QObject& object, const QWidget& window) {
    // The walk starts at the object itself and stops before the window, so a mark on the window
    // does not hide its children.
    for (const QObject* up = &object; up && up != &window; up = up->parent()) {
        if (up->property(kDynamicTextProperty).toBool())
            return true;
    }
    return false;
}

// Removes mnemonic ampersands, one trailing "..." and outer spaces, so "&Open..." gives "Open".
QString strippedText(QString text) {
    text.remove(QLatin1Char('&'));
    if (text.endsWith(QStringLiteral("...")))
        text.chop(3);
    return text.trimmed();
}

// Drops a status tip that is empty or repeats the tool tip, else joins the two with a bar:
// ("Save","Save") gives "Save", ("","Saves file") gives "Saves file", ("Save","Saves file") gives
// "Save|Saves file".
QString hintText(const QString& toolTip, const QString& statusTip) {
    if (statusTip.isEmpty() || statusTip == toolTip)
        return toolTip;
    if (toolTip.isEmpty())
        return statusTip;
    return toolTip + QLatin1Char('|') + statusTip;
}

// Gathers the rows for one window, each stamped with the window class name read once at
// construction.
class Collector {
public:
    explicit Collector(QWidget& window)
        : m_class(windowClassName(window)) {}

    void add(const QObject& component, const QString& property, const QString& text) {
        // Texts made only of whitespace are dropped, so a blank label, or an items list with
        // nothing but blanks, adds no row.
        if (text.trimmed().isEmpty())
            return;
        m_texts.append({m_class, component.objectName(), property, text});
    }
    void addWindowCaption(const QString& text) {
        // Unlike add, this drops only a fully empty title. The row has no component and the form
        // caption property, which uncovered matches by class alone.
        if (!text.isEmpty())
            m_texts.append({m_class, QString(), kFormCaptionProperty, text});
    }
    QList<DesignText> texts() const { return m_texts; }

private:
    QString m_class;
    QList<DesignText> m_texts;
};

void collectAction(Collector& out, const QAction& action) {
    // The hint is skipped too; the QMenu widget's own branch in collectWidget adds both caption
    // and hint.
    if (action.menu())
        return; // a menu's own action: the menu carries the title
    out.add(action, kCaptionProperty, action.text());
    // A tool tip equal to the stripped caption adds nothing to translate, so it is left out and
    // only the status tip, if any, forms the hint.
    const QString toolTip =
        action.toolTip() == strippedText(action.text()) ? QString() : action.toolTip();
    out.add(action, kHintProperty, hintText(toolTip, action.statusTip()));
}

// If any item has text, all items are joined with newlines, blanks included, so {"", "A"} gives
// "\nA". If all are blank it returns empty, which add then drops.
QString joined(const QStringList& items) {
    for (const QString& item : items) {
        if (!item.trimmed().isEmpty())
            return items.join(QLatin1Char('\n'));
    }
    return {};
}

void collectWidget(Collector& out, const QWidget& widget) {
    // Branch order matters: radio items in a group must come before QToolButton, and QToolButton
    // before QAbstractButton, since the later tests would also match them.
    if (auto* menu = qobject_cast<const QMenu*>(&widget)) {
        out.add(widget, kCaptionProperty, menu->title());
    } else if (auto* group = qobject_cast<const QGroupBox*>(&widget)) {
        // A frame of radio buttons is a radio group: its buttons are its items.
        out.add(widget, kCaptionProperty, group->title());
        // Only direct radio children count, in findChildren order. A radio nested deeper is
        // collected as an ordinary button caption.
        QStringList items;
        for (const QRadioButton* radio :
             group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            items.append(radio->text());
        out.add(widget, kItemsProperty, joined(items));
    } else if (qobject_cast<const QRadioButton*>(&widget) &&
               qobject_cast<const QGroupBox*>(widget.parent())) {
        // an item of its radio group
    } else if (auto* tool = qobject_cast<const QToolButton*>(&widget)) {
        // A tool button that shows an action takes its text from that action, which collectAction
        // records, so only a button without one gives a caption.
        if (!tool->defaultAction())
            out.add(widget, kCaptionProperty, tool->text());
    } else if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        out.add(widget, kCaptionProperty, button->text());
    } else if (auto* label = qobject_cast<const QLabel*>(&widget)) {
        out.add(widget, kCaptionProperty, label->text());
    } else if (auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        out.add(widget, kItemsProperty, joined(items));
    } else if (auto* list = qobject_cast<const QListWidget*>(&widget)) {
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->item(i)->text());
        out.add(widget, kItemsProperty, joined(items));
    } else if (auto* tabs = qobject_cast<const QTabWidget*>(&widget)) {
        QStringList items;
        for (int i = 0; i < tabs->count(); ++i)
            items.append(tabs->tabText(i));
        out.add(widget, kItemsProperty, joined(items));
    } else if (auto* bar = qobject_cast<const QTabBar*>(&widget)) {
        QStringList items;
        for (int i = 0; i < bar->count(); ++i)
            items.append(bar->tabText(i));
        out.add(widget, kItemsProperty, joined(items));
    }
    // Every widget gives its combined tips as a hint, whatever branch it took, radio items
    // included.
    out.add(widget, kHintProperty, hintText(widget.toolTip(), widget.statusTip()));
}

} // namespace

// Objects come in findChildren order, all descendants. Objects that are neither actions nor
// widgets add nothing.
QList<DesignText> designTexts(QWidget& window) {
    Collector out(window);
    // A window marked dynamic loses only its caption row; each child is still read unless it, or a
    // part between it and the window, is marked.
    if (!window.property(kDynamicTextProperty).toBool())
        out.addWindowCaption(window.windowTitle());
    for (const QObject* object : window.findChildren<QObject*>()) {
        if (insideQtControl(*object, window) || hasDynamicText(*object, window))
            continue;
        if (auto* action = qobject_cast<const QAction*>(object))
            collectAction(out, *action);
        else if (auto* widget = qobject_cast<const QWidget*>(object))
            collectWidget(out, *widget);
    }
    return out.texts();
}

QStringList controlsWithoutName(QWidget& window) {
    // A label with a buddy names that widget for a screen reader, so buddies are gathered first
    // and the second pass looks them up.
    QSet<const QWidget*> labelled;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->buddy())
            labelled.insert(label->buddy());
    }
    QStringList unnamed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        const bool control =
            qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
            qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
            qobject_cast<QTextEdit*>(widget);
        // Only focusable controls count: a control with NoFocus is skipped, and so are Qt's own
        // parts.
        if (!control || insideQtControl(*widget, window) || widget->focusPolicy() == Qt::NoFocus)
            continue;
        auto* button = qobject_cast<QAbstractButton*>(widget);
        // Text names a control only if it is a button; the contents of a line edit or combo box do
        // not count.
        const bool named = !widget->accessibleName().isEmpty() || !widget->toolTip().isEmpty() ||
                           labelled.contains(widget) || (button && !button->text().isEmpty());
        // Each entry reads as window class, object name and Qt class, for example FormX.edit1
        // (QLineEdit).
        if (!named)
            unnamed.append(QStringLiteral("%1.%2 (%3)")
                               .arg(windowClassName(window), widget->objectName(),
                                    QString::fromLatin1(widget->metaObject()->className())));
    }
    return unnamed;
}

QList<DesignText> uncovered(const QList<DesignText>& texts, const LanguageTable& table) {
    QList<DesignText> missing;
    for (const DesignText& text : texts) {
        bool covered = false;
        // Only rows for the text's window class are searched, and the first row with the same
        // component and property ends the search.
        for (const LanguageRow& row : table.rowsFor(text.windowClass)) {
            // A window caption matches a FormCaption row whatever its control column. Any other
            // text needs a non-empty object name equal to sControl, so a component with no object
            // name is never covered.
            const bool sameComponent =
                text.property == kFormCaptionProperty ||
                (!text.component.isEmpty() && row.sControl == text.component);
            if (sameComponent && row.sCampo == text.property) {
                covered = true;
                break;
            }
        }
        if (!covered)
            missing.append(text);
    }
    return missing;
}

LanguageRow rowFor(const DesignText& text) {
    return LanguageRow{text.windowClass, text.component, text.property, text.text, true};
}

// ---- the catalogue -------------------------------------------------------------------------

struct WindowCatalogue::Fixture {
    // Owns the data folder the module is opened from, the BdConfig table the config editor needs,
    // and whether both opened.
    DataFolderFixture data;
    std::unique_ptr<engine::Table> configs;
    bool ready = false;
};

namespace {

// Each create call builds a new window from the arguments copied into the lambda when the entry
// was made, so a pointer argument is shared by every window the entry makes.
template <class Window, class... Args>
CatalogueEntry entry(const QString& name, Args... args) {
    return CatalogueEntry{name, [=] { return std::unique_ptr<QWidget>(new Window(args...)); }};
}

} // namespace

WindowCatalogue::WindowCatalogue()
    : m_fixture(std::make_unique<Fixture>()) {
    Fixture& f = *m_fixture;
    // If the module fails to open, the constructor returns early, leaving no entries and isReady
    // false.
    f.ready = f.data.openModule();
    if (!f.ready)
        return;
    TFormModuloDatos* module = f.data.module();
    f.configs = std::make_unique<engine::Table>(module->DbBds, QStringLiteral("BdConfig"));
    // ready becomes false if BdConfig fails to open, but the entries are still built, so only
    // isReady shows that failure.
    f.ready = f.configs->open().ok();
    // The factories capture module and configs as raw pointers owned by the fixture, so a window
    // may only be created while this catalogue is alive.
    engine::Table* configs = f.configs.get();
    const QString form = QStringLiteral("FormX");
    const QString view = QStringLiteral("TableView");

    // Names stay unique even where a class appears twice: TFormReindexarBD is listed once for each
    // maintenance mode.
    m_entries = {
        entry<grids::FilterBuilderDialog>(
            QStringLiteral("FilterBuilderDialog"),
            QList<QPair<QString, QString>>{{QStringLiteral("sNombre"), QStringLiteral("Name")}},
            grids::ViewFilter{}, static_cast<QWidget*>(nullptr)),
        {QStringLiteral("TFormConfig"),
         [=] { return std::make_unique<grids::TFormConfig>(module->DbBds, 0, form, view); }},
        {QStringLiteral("TFormEditarConfig"),
         [=] {
             // The config editor opens in Add mode over the shared BdConfig table opened above.
             return std::make_unique<grids::TFormEditarConfig>(grids::ConfigEditMode::Add, *configs,
                                                               form, 0, view);
         }},
        {QStringLiteral("TFormAvisoOpcional"),
         [] { return std::make_unique<TFormAvisoOpcional>(unprotectedDataNotice()); }},
        {QStringLiteral("TFormAvisos"),
         [] {
             MessageRequest request;
             request.caption = QStringLiteral("Caption");
             request.text = QStringLiteral("Text");
             request.buttons = ButtonSet::YesNo;
             return std::make_unique<TFormAvisos>(request);
         }},
        {QStringLiteral("TFormProgreso"),
         [] {
             ProgressRequest request;
             request.caption = QStringLiteral("Caption");
             request.info = QStringLiteral("Info");
             request.cancellable = true;
             return std::make_unique<TFormProgreso>(request);
         }},
        entry<TFormEstructuraBd>(QStringLiteral("TFormEstructuraBd"), UpgradeKind::DataVersion, 10,
                                 static_cast<QWidget*>(nullptr)),
        entry<TFormPassword>(QStringLiteral("TFormPassword"), QStringLiteral("Caption"),
                             static_cast<QWidget*>(nullptr)),
        entry<TFormPalabraAcceso>(QStringLiteral("TFormPalabraAcceso"),
                                  static_cast<QWidget*>(nullptr)),
        entry<TFormHacerBackup>(QStringLiteral("TFormHacerBackup"), module,
                                static_cast<QWidget*>(nullptr)),
        entry<TFormRestaurarBackup>(QStringLiteral("TFormRestaurarBackup"), module,
                                    static_cast<QWidget*>(nullptr)),
        {QStringLiteral("TFormPrincipal"),
         [=] { return std::make_unique<TFormPrincipal>(*module); }},
        entry<TFormAcercade>(QStringLiteral("TFormAcercade"), static_cast<QWidget*>(nullptr)),
        entry<TFormComun>(QStringLiteral("TFormComun"), static_cast<QWidget*>(nullptr)),
        entry<HelpWindow>(QStringLiteral("HelpWindow"), static_cast<QWidget*>(nullptr)),
        entry<SplashWindow>(QStringLiteral("SplashWindow"), static_cast<QWidget*>(nullptr)),
        {QStringLiteral("TFormReindexarBD compress"),
         [=] { return std::make_unique<TFormReindexarBD>(*module, MaintenanceMode::Compress); }},
        {QStringLiteral("TFormBdPpal"),
         [=] { return std::make_unique<TFormBdPpal>(*module, nullptr); }},
        {QStringLiteral("TFormEditarBdPpal"),
         [=] { return std::make_unique<TFormEditarBdPpal>(*module, nullptr); }},
        {QStringLiteral("TFormPasswords"),
         [=] { return std::make_unique<TFormPasswords>(*module); }},
        {QStringLiteral("TFormGrupos"),
         [=] { return std::make_unique<TFormGrupos>(*module, nullptr); }},
        {QStringLiteral("TFormPaises"),
         [=] { return std::make_unique<TFormPaises>(*module, nullptr); }},
        {QStringLiteral("TFormEditarGrupo"),
         [=] {
             return std::make_unique<TFormEditarGrupo>(module->aux->TblGrupos, FunctionGroups,
                                                       nullptr);
         }},
        {QStringLiteral("TFormEditarPais"),
         [=] { return std::make_unique<TFormEditarPais>(module->TblPaises, nullptr); }},
        entry<TFormGeneradorPasswords>(QStringLiteral("TFormGeneradorPasswords"),
                                       static_cast<QWidget*>(nullptr)),
        {QStringLiteral("TFormOpciones"),
         [=] { return std::make_unique<TFormOpciones>(*module, nullptr); }},
        entry<TFormBuscarTexto>(QStringLiteral("TFormBuscarTexto"), static_cast<QWidget*>(nullptr)),
        {QStringLiteral("TFormLocalizarRegistro"),
         [=] {
             LocateRequest request;
             request.pluralName = QStringLiteral("Protected Sites");
             request.tableName = QStringLiteral("BdPpal");
             request.nameLabel = QStringLiteral("Name");
             request.nameField = QStringLiteral("sNombre");
             return std::make_unique<TFormLocalizarRegistro>(module->DbBds, request, nullptr);
         }},
        entry<TFmCalculadora>(QStringLiteral("TFmCalculadora"), static_cast<QWidget*>(nullptr),
                              TFmCalculadora::Use::Modal, std::optional<CurrencySettings>()),
        {QStringLiteral("TFormVerMemo"),
         [=] {
             MemoBinding binding;
             binding.dataSet = &module->QryPpal;
             binding.fieldName = QStringLiteral("mNotas");
             return std::make_unique<TFormVerMemo>(binding, nullptr);
         }},
        {QStringLiteral("TFormVerImagenes"),
         [=] {
             ImageViewerCall call;
             call.dataSet = &module->QryPpal;
             call.captionFormat = QStringLiteral("[Protected Sites: %s]");
             call.nameField = QStringLiteral("sNombre");
             return std::make_unique<TFormVerImagenes>(call, nullptr);
         }},
        entry<IdleLockWindow>(QStringLiteral("IdleLockWindow"), static_cast<QWidget*>(nullptr)),
        {QStringLiteral("TFormReindexarBD repair"),
         [=] { return std::make_unique<TFormReindexarBD>(*module, MaintenanceMode::Repair); }},
    };
}

// Defined here, where Fixture is a complete type, because the unique_ptr's deleter needs the full
// type.
WindowCatalogue::~WindowCatalogue() = default;

// Gives the module the fixture opened, the same one the factories build their windows over.
TFormModuloDatos* WindowCatalogue::dataModule() const {
    return m_fixture->data.module();
}

// True only when both the module and the BdConfig table opened.
bool WindowCatalogue::isReady() const {
    return m_fixture->ready;
}

} // namespace tovik::test
