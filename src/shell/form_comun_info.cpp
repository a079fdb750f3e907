/*
 * Prepares and keeps up the information pane of a module window, the tab widget under the grid.
 * Preparar_Info and Preparar_Pestanas set its look and which tabs show. Marcar_Pestana stores on
 * each page, in a dynamic property, whether the current record holds something for that tab, and
 * shows a file icon with it. tabMarked and Seleccionar_Pestana read that property back to move
 * away from an empty attachment tab. The property is the only state these functions share, and
 * setMark always sets it together with the icon.
 */
#include "shell/form_comun_info.h"

#include "engine/data_set.h"
#include "options/options_store.h"
#include "shell/dialog_look.h"
#include "util/colours.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace tovik {

namespace {

// Dynamic property on each tab page, written by setMark and read by Preparar_Pestanas and
// tabMarked.
constexpr char kMarkProperty[] = "contentMark";

// The attachment pages, in the order the first marked one is chosen.
const QStringList& attachmentPages() {
    static const QStringList names = {QStringLiteral("tsNotas"),     QStringLiteral("tsHistorial"),
                                      QStringLiteral("tsDocRtf"),    QStringLiteral("tsHojaCalc"),
                                      QStringLiteral("tsDocumento"), QStringLiteral("tsImagen")};
    return names;
}

// A doubled "&&" stands for a literal ampersand, so it is parked as \x01 while single marks are
// removed. For example, "&Notes && links" becomes "Notes & links".
QString withoutAccelerator(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

// The colour goes to the Base role, the background of edit fields. The control also leaves the tab
// order and becomes read-only where its type allows.
void prepareControl(QWidget* control, const QFont& font, const QColor& colour) {
    control->setFocusPolicy(Qt::NoFocus);
    control->setFont(font);
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, colour);
    control->setPalette(palette);
    if (auto* line = qobject_cast<QLineEdit*>(control))
        line->setReadOnly(true);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setReadOnly(true);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setReadOnly(true);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        spin->setReadOnly(true);
}

bool isEdit(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// Numbers and booleans count only when non-zero, so 0, 0.0 or false leave the tab unmarked. Byte
// arrays and any other value count when non-empty.
bool holdsValue(const engine::DataSet& dataSet, const QString& fieldName) {
    const QVariant value = dataSet.value(fieldName);
    if (value.isNull() || !value.isValid())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return value.toDouble() != 0;
    case QMetaType::QByteArray:
        return !value.toByteArray().isEmpty();
    default:
        return !value.toString().isEmpty();
    }
}

void setMark(QTabWidget* pane, int index, bool marked) {
    pane->widget(index)->setProperty(kMarkProperty, marked);
    pane->setTabIcon(index, marked ? pane->style()->standardIcon(QStyle::SP_FileIcon) : QIcon());
}

} // namespace

void Preparar_Info(QWidget* pane, QMenu* menu) {
    if (!pane)
        return;
    const QFont font = qtFont(optionsRecord().get(opt::rFontInfo), pane->font());
    const Colour stored = optionsRecord().get(opt::cControlesInfo);
    const QColor colour(redOf(stored), greenOf(stored), blueOf(stored));
    // Every descendant is visited, not only direct children, so edits nested in pages are prepared
    // too.
    for (QWidget* child : pane->findChildren<QWidget*>()) {
        if (isEdit(child))
            prepareControl(child, font, colour);
        else if (qobject_cast<QLabel*>(child))
            child->setFont(font);
    }
    auto* tabs = qobject_cast<QTabWidget*>(pane);
    if (!tabs || !menu || pane->objectName() != QStringLiteral("pcInfo"))
        return;
    const QList<QAction*> items = menu->actions();
    // Tabs and menu items are paired by position; when one side is longer, the extra entries keep
    // their text.
    for (int i = 0; i < tabs->count() && i < items.size(); ++i) {
        tabs->setTabText(i, withoutAccelerator(items.at(i)->text()));
        tabs->setTabIcon(i, QIcon());
    }
}

void Preparar_Pestanas(QTabWidget* pane, bool withVisibility) {
    if (!pane || pane->count() == 0)
        return;
    const OptionsRecord& options = optionsRecord();
    QWidget* const focused = QApplication::focusWidget();
    const int current = pane->currentIndex();
    pane->tabBar()->setExpanding(false);
    // With the multi-line option set, scroll buttons are turned off, so the tabs wrap onto several
    // rows.
    pane->setUsesScrollButtons(!options.get(opt::fTabsMultiLinea));
    const int last = pane->count() - 1;
    // The last tab is left out here; its visibility depends only on its page's contents.
    for (int i = 0; i < last; ++i) {
        if (withVisibility)
            pane->setTabVisible(i, options.get(opt::fVerTabsInfo));
        // Unmarked tabs lose any icon; marked tabs keep the icon setMark gave them.
        if (!pane->widget(i)->property(kMarkProperty).toBool())
            pane->setTabIcon(i, QIcon());
    }
    const bool lastEmpty = pane->widget(last)->findChildren<QWidget*>().isEmpty();
    // Hiding or showing tabs can move the current index, so the index read at the start is put
    // back.
    pane->setTabVisible(last, !lastEmpty);
    pane->setCurrentIndex(current);
    if (focused)
        focused->setFocus();
}

void Marcar_Pestana(const engine::DataSet* dataSet, QTabWidget* pane, QWidget* page,
                    const QString& fieldName, const std::function<bool()>& spreadsheetExists) {
    if (!pane || !page)
        return;
    const int index = pane->indexOf(page);
    if (index < 0)
        return;
    if (!dataSet || !dataSet->isOpen() || dataSet->isEmpty()) {
        setMark(pane, index, false);
        return;
    }
    // The spreadsheet page does not use the field; its mark comes only from the callback, and no
    // callback means unmarked.
    if (page->objectName() == QStringLiteral("tsHojaCalc")) {
        setMark(pane, index, spreadsheetExists && spreadsheetExists());
        return;
    }
    setMark(pane, index, dataSet->hasField(fieldName) && holdsValue(*dataSet, fieldName));
}

bool tabMarked(const QTabWidget* pane, int index) {
    const QWidget* page = pane ? pane->widget(index) : nullptr;
    return page && page->property(kMarkProperty).toBool();
}

void Seleccionar_Pestana(const engine::DataSet* dataSet, QTabWidget* pane) {
    if (!pane || !dataSet || !optionsRecord().get(opt::fCambiarVentanaInfo))
        return;
    const int current = pane->currentIndex();
    // Nothing moves when no tab is current or when the current tab is already marked.
    if (current < 0 || tabMarked(pane, current))
        return;
    // Only an attachment page is left; any other tab the user chose stays.
    if (!attachmentPages().contains(pane->widget(current)->objectName()))
        return;
    // The outer loop follows the priority order of attachmentPages, so the first marked page in
    // that order wins, whatever its position in the pane.
    for (const QString& name : attachmentPages()) {
        for (int i = 0; i < pane->count(); ++i) {
            if (pane->widget(i)->objectName() != name || !tabMarked(pane, i))
                continue;
            // setCurrentIndex runs the pane's change handler (currentChanged) when it moves.
            pane->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace tovik
