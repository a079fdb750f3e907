/*
 * Puts the rows of the language table on a window's components. Leer_Idioma checks the
 * once-per-window property, takes the open table, marks the window and hands the rows for its
 * class name without namespace to applyLanguageRows. That finds each component by object name, and
 * applyRow skips components under a dynamic-text property, logs untranslated rows and chooses by
 * the row's field whether to set a caption, a hint, list items, a title or an accessible name.
 * InterfaceTranslation opens the table and installs TableTranslator as the WindowTranslator
 * service for as long as it lives.
 */
#include "shell/table_translator.h"

#include "options/translation.h"
#include "util/service.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

namespace tovik {

namespace {

// Marks a window translated, so that a second call for the same object changes nothing.
constexpr char kTranslatedProperty[] = "languageApplied";

struct Hint {
    QString shortText; // the tool tip
    QString longText;  // the status-bar text
};

// "short|long": the part before the bar is the tool tip, the part after it the status text;
// without a bar both are the whole text.
Hint splitHint(const QString& text) {
    // Only the first bar splits: "Save|Saves the record" gives tool tip "Save" and status text
    // "Saves the record", and any later bar stays in the status text.
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {text, text};
    return {text.left(bar), text.mid(bar + 1)};
}

// "A\r\nB\r\n" loses its CRs, splits into "A", "B", "" and drops the trailing empty line, giving
// two items. An empty text stays one empty line.
QStringList itemLines(const QString& text) {
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    QStringList lines = plain.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QObject* componentNamed(QWidget& window, const QString& name) {
    // Returns null for an empty name, because findChild with an empty name would match any
    // descendant.
    if (name.isEmpty())
        return nullptr;
    return window.findChild<QObject*>(name);
}

// The component, or a part of the window that holds it, has its texts set by code.
bool isDynamic(const QObject& object, const QWidget& window) {
    // Walks from the component up to, but not including, the window; the window's own mark counts
    // only when the object is the window itself, so a dynamic window still lets its children be
    // translated.
    for (const QObject* up = &object; up && up != &window; up = up->parent()) {
        if (up->property(kDynamicTextProperty).toBool())
            return true;
    }
    return window.property(kDynamicTextProperty).toBool() && &object == &window;
}

void reportCountMismatch(const QWidget& window, const QObject& component, qsizetype items,
                         qsizetype lines) {
    translationDiagnostic(
        QStringLiteral("The number of items does not match in %1.%2: %3 items, %4 lines")
            .arg(windowClassName(window), component.objectName())
            .arg(items)
            .arg(lines));
}

// Replaces the item texts one by one, so that what the items carry besides their text stays.
template <class SetText>
bool setItems(const QWidget& window, const QObject& component, qsizetype count,
              const QStringList& lines, SetText setText) {
    // On a mismatch no item is changed; the count difference is logged.
    if (count != lines.size()) {
        reportCountMismatch(window, component, count, lines.size());
        return false;
    }
    for (int i = 0; i < count; ++i)
        setText(i, lines.at(i));
    return true;
}

QList<QRadioButton*> radioItems(QGroupBox& group) {
    // Only direct children, in child order, so the lines map to the group's own radio buttons.
    return group.findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

void setHint(QObject& component, const QString& text) {
    const Hint hint = splitHint(text);
    // QAction is not a QWidget and needs its own branch; any other kind of object gets no hint.
    if (auto* action = qobject_cast<QAction*>(&component)) {
        action->setToolTip(hint.shortText);
        action->setStatusTip(hint.longText);
        return;
    }
    if (auto* widget = qobject_cast<QWidget*>(&component)) {
        widget->setToolTip(hint.shortText);
        widget->setStatusTip(hint.longText);
    }
}

void setItemsOf(const QWidget& window, QObject& component, const QString& text) {
    const QStringList lines = itemLines(text);
    // setItemText and the other setters keep each item's data. The result of setItems is not used
    // because a mismatch is already logged, and a component of any other class is left unchanged.
    if (auto* combo = qobject_cast<QComboBox*>(&component)) {
        setItems(window, component, combo->count(), lines,
                 [combo](int i, const QString& line) { combo->setItemText(i, line); });
    } else if (auto* list = qobject_cast<QListWidget*>(&component)) {
        setItems(window, component, list->count(), lines,
                 [list](int i, const QString& line) { list->item(i)->setText(line); });
    } else if (auto* tabs = qobject_cast<QTabWidget*>(&component)) {
        setItems(window, component, tabs->count(), lines,
                 [tabs](int i, const QString& line) { tabs->setTabText(i, line); });
    } else if (auto* bar = qobject_cast<QTabBar*>(&component)) {
        setItems(window, component, bar->count(), lines,
                 [bar](int i, const QString& line) { bar->setTabText(i, line); });
    } else if (auto* group = qobject_cast<QGroupBox*>(&component)) {
        const QList<QRadioButton*> radios = radioItems(*group);
        setItems(window, component, radios.size(), lines,
                 [&radios](int i, const QString& line) { radios.at(i)->setText(line); });
    }
}

void setCaption(QObject& component, const QString& text) {
    // QAction and QMenu are tried before the widget classes; radio buttons and tool buttons take
    // the QAbstractButton branch, and unknown classes are ignored.
    if (auto* action = qobject_cast<QAction*>(&component)) {
        action->setText(text);
    } else if (auto* menu = qobject_cast<QMenu*>(&component)) {
        menu->setTitle(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(&component)) {
        group->setTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&component)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(&component)) {
        label->setText(text);
    }
}

void applyToComponent(const QWidget& window, QObject& component, const LanguageRow& row) {
    // The row's field name selects what is set; a row naming any other field changes nothing.
    if (row.sCampo == kCaptionProperty) {
        setCaption(component, row.sTraduccion);
    } else if (row.sCampo == kHintProperty) {
        setHint(component, row.sTraduccion);
    } else if (row.sCampo == kItemsProperty) {
        setItemsOf(window, component, row.sTraduccion);
    } else if (row.sCampo == kTitleProperty) {
        // Components with a title of their own (the calculator's buttons) say so by a property.
        if (component.property("title").isValid())
            component.setProperty("title", row.sTraduccion);
    } else if (row.sCampo == kAccessibleNameProperty) {
        if (auto* widget = qobject_cast<QWidget*>(&component))
            widget->setAccessibleName(row.sTraduccion);
    }
}

void applyRow(QWidget& window, QObject* component, const LanguageRow& row) {
    if (!component) {
        // With no component, only a translated form-caption row is used, for the window's title
        // and only when the window is not marked dynamic; any other row for a missing component is
        // dropped without a log entry.
        if (row.sCampo == kFormCaptionProperty && row.translated && !isDynamic(window, window))
            window.setWindowTitle(row.sTraduccion);
        return;
    }
    // Dynamic components are skipped before the translated check, so their untranslated rows are
    // never logged.
    if (isDynamic(*component, window))
        return;
    if (!row.translated) {
        translationDiagnostic(QStringLiteral("Field %1.%2.%3 not translated")
                                  .arg(windowClassName(window), row.sControl, row.sCampo));
        return;
    }
    applyToComponent(window, *component, row);
}

} // namespace

QString windowClassName(const QWidget& window) {
    // Cuts at the last colon: "a::b::TForm" gives "TForm", and a name without a colon stays whole.
    const QString name = QString::fromLatin1(window.metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

void applyLanguageRows(QWidget& window, const QList<LanguageRow>& rows) {
    QString lastName;
    QObject* component = nullptr;
    for (const LanguageRow& row : rows) {
        // Rows of one component follow each other: the one found for the last row serves again.
        if (row.sControl != lastName || !component) {
            lastName = row.sControl;
            component = componentNamed(window, row.sControl);
        }
        applyRow(window, component, row);
    }
    // Tool buttons lay themselves out again around their new captions.
    for (QToolButton* button : window.findChildren<QToolButton*>())
        button->updateGeometry();
}

void Leer_Idioma(QWidget& window) {
    if (window.property(kTranslatedProperty).toBool())
        return;
    // Without a table the window is not marked, so a later call tries again.
    const LanguageTable* table = languageTable();
    if (!table)
        return; // the failure to open was logged once, at start
    // Marked before the rows are applied, so a second call never applies them again, even when
    // rows were faulty.
    window.setProperty(kTranslatedProperty, true);
    applyLanguageRows(window, table->rowsFor(windowClassName(window)));
}

InterfaceTranslation::InterfaceTranslation()
    : m_open(Abrir_Idioma(true)) {
    // The translator is installed whether or not the table opened; the previous one is kept for
    // the destructor.
    m_previous = Service<WindowTranslator>::install(&m_translator);
}

InterfaceTranslation::~InterfaceTranslation() {
    // Restores the earlier translator before closing the table, in reverse order of the
    // constructor.
    Service<WindowTranslator>::install(m_previous);
    Cerrar_Idioma();
}

} // namespace tovik
