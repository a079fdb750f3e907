/*
 * Sets how a window's controls look and behave. Several helpers walk a container with
 * collectEditLike, which descends through plain panels, group boxes, stacked pages and scroll
 * areas and gathers edits, combo boxes, spin boxes and item views. They then change each control's
 * editability, background or focus colour. Behaviour that must react to events is added through
 * event filters parented to a widget, so each filter is destroyed with it. Dynamic properties mark
 * a widget as already handled, so a second install is skipped or refused. The remaining helpers
 * convert fonts and colours to and from records, save and restore grid column layouts, choose
 * folders and paint toolbar gradients.
 */
#include "shell/control_helpers.h"

#include "options/translation.h"
#include "util/message_dialogs.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleOption>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace tovik {

namespace {

// Dynamic property names used as markers; kGradientOnProperty holds the switch that
// setGradientToolbars flips, while kGradientProperty records that the painter is installed.
constexpr char kFocusColourProperty[] = "focusColourInstalled";
constexpr char kEnterHandlerProperty[] = "enterHandlerInstalled";
constexpr char kListDrawingProperty[] = "listDrawingInstalled";
constexpr char kGradientProperty[] = "gradientPainter";
constexpr char kGradientOnProperty[] = "gradientOn";
constexpr Colour kToolbarLight = 0xF4F4F4;
// The size Leer_Fuente_Control falls back to when the size part of a text does not parse.
constexpr int kDefaultFontSize = 8;

bool isEditLike(const QWidget* widget) {
    // Item views count as edit-like so they are collected, although Modo_Edicion_Controles then
    // skips them.
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget);
}

bool isReadOnly(const QWidget* widget) {
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->isReadOnly();
    if (auto* memo = qobject_cast<const QTextEdit*>(widget))
        return memo->isReadOnly();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(widget))
        return memo->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return spin->isReadOnly();
    // Combo boxes and item views have no read-only state here and count as writable.
    return false;
}

// Editable now: enabled and not read-only.
bool isEditableNow(const QWidget* widget) {
    return widget->isEnabled() && !isReadOnly(widget);
}

// The controls inside a widget that are the program's (not the inner parts of a composite
// control such as a combo box's edit or a view's scroll bars).
QList<QWidget*> ownChildren(QWidget* container) {
    // The only control of a scroll area that is searched is the widget it scrolls; its viewport
    // and scroll bars are left out.
    if (auto* scroll = qobject_cast<QScrollArea*>(container))
        return scroll->widget() ? QList<QWidget*>{scroll->widget()} : QList<QWidget*>{};
    return container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// Plain panels and group boxes, tab and stacked widgets, scroll areas: what holds controls.
bool isContainer(const QWidget* widget) {
    if (qobject_cast<const QTabWidget*>(widget) || qobject_cast<const QStackedWidget*>(widget) ||
        qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QScrollArea*>(widget))
        return true;
    // Only the exact classes QWidget and QFrame match, compared by name, so subclasses such as
    // QLabel, which derives from QFrame, are not descended into.
    const char* className = widget->metaObject()->className();
    return qstrcmp(className, "QWidget") == 0 || qstrcmp(className, "QFrame") == 0;
}

// Every edit-like control in the container, in nested containers too.
void collectEditLike(QWidget* container, QList<QWidget*>& found) {
    // An edit-like child is collected and not descended into, so a combo box's inner line edit is
    // never collected on its own.
    for (QWidget* child : ownChildren(container)) {
        if (isEditLike(child))
            found << child;
        else if (isContainer(child))
            collectEditLike(child, found);
    }
}

void setBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

// Gives an edit-like control the focused colour while it has the focus and can be edited.
class FocusColourFilter final : public QObject {
public:
    FocusColourFilter(QWidget* owner, Colour focused)
        : QObject(owner)
        , m_focused(qColor(focused)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        // The colour and whether the widget had its own palette are saved on focus in, so that
        // focus out can restore exactly that state.
        if (event->type() == QEvent::FocusIn && isEditableNow(widget)) {
            m_saved = widget->palette().color(QPalette::Base);
            m_hadOwnPalette = widget->testAttribute(Qt::WA_SetPalette);
            m_holder = widget;
            setBackground(widget, m_focused);
        } else if (event->type() == QEvent::FocusOut && m_holder == widget) {
            // Without an explicit palette before, an empty palette is set, so the widget falls
            // back to the palette it inherits.
            if (m_hadOwnPalette)
                setBackground(widget, m_saved);
            else
                widget->setPalette(QPalette());
            m_holder = nullptr;
        }
        return false;
    }

private:
    QColor m_focused;
    QColor m_saved;
    bool m_hadOwnPalette = false;
    // The widget now showing the focused colour; one filter is shared by all controls of a
    // container, and only this widget's focus out restores a colour.
    QWidget* m_holder = nullptr;
};

// Enter in a combo box (or in its edit) runs the handler and stops there.
class ComboEnterFilter final : public QObject {
public:
    ComboEnterFilter(QComboBox* combo, std::function<void()> handler)
        : QObject(combo)
        , m_combo(combo)
        , m_handler(std::move(handler)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // The popup is closed before the handler runs; returning true keeps the key from the combo
        // box itself.
        m_combo->hidePopup();
        if (m_handler)
            m_handler();
        return true;
    }

private:
    QComboBox* m_combo;
    std::function<void()> m_handler;
};

// Paints a toolbar's gradient under its buttons while the toolbar's switch is on.
class ToolbarGradientPainter final : public QObject {
public:
    explicit ToolbarGradientPainter(QToolBar* toolbar)
        : QObject(toolbar)
        , m_toolbar(toolbar) {}

    bool eventFilter(QObject*, QEvent* event) override {
        // Only paint events with the switch on are taken over; otherwise the toolbar paints itself
        // as usual.
        if (event->type() != QEvent::Paint || !m_toolbar->property(kGradientOnProperty).toBool())
            return false;
        QPainter painter(m_toolbar);
        const QRect area = m_toolbar->rect();
        // Bands run along the toolbar: stacked for a horizontal one, side by side for a
        // vertical one, one band per pixel.
        const bool across = m_toolbar->orientation() == Qt::Vertical;
        Pintar_Degradado(painter, kToolbarLight, Oscurecer_Color(kToolbarLight, 0), across, area,
                         across ? area.width() : area.height());
        // Returning true skips the toolbar's own painting, handle included, so the handle is drawn
        // over the gradient here.
        QStyleOptionToolBar option;
        option.initFrom(m_toolbar);
        option.features =
            m_toolbar->isMovable() ? QStyleOptionToolBar::Movable : QStyleOptionToolBar::None;
        option.rect =
            m_toolbar->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, m_toolbar);
        if (option.rect.isValid())
            m_toolbar->style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter,
                                              m_toolbar);
        return true;
    }

private:
    QToolBar* m_toolbar;
};

void refuseSecondHandler(const QString& event, const QWidget* control) {
    // Addressed to the program's developers, as every such refusal is.
    Mostrar_Aviso(QString(),
                  QStringLiteral("El Evento \"%1\" ya está asignado al control \"%2\"")
                      .arg(event, control->objectName()),
                  MessageKind::Error);
}

// styleBits and applyStyle map the four font flags to FontRecord bits and back, one bit for each
// flag.
quint8 styleBits(const QFont& font) {
    quint8 style = 0;
    if (font.bold())
        style |= FontRecord::Bold;
    if (font.italic())
        style |= FontRecord::Italic;
    if (font.underline())
        style |= FontRecord::Underline;
    if (font.strikeOut())
        style |= FontRecord::StrikeOut;
    return style;
}

void applyStyle(QFont& font, quint8 style) {
    font.setBold(style & FontRecord::Bold);
    font.setItalic(style & FontRecord::Italic);
    font.setUnderline(style & FontRecord::Underline);
    font.setStrikeOut(style & FontRecord::StrikeOut);
}

void setTextColour(QWidget& control, Colour colour) {
    QPalette palette = control.palette();
    // Three roles are set so that labels, edits and buttons all show the colour.
    palette.setColor(QPalette::WindowText, qColor(colour));
    palette.setColor(QPalette::Text, qColor(colour));
    palette.setColor(QPalette::ButtonText, qColor(colour));
    control.setPalette(palette);
}

// Names longer than FontRecord::kMaxNameChars are cut, never rejected.
QString cutName(const QString& name) {
    return name.left(FontRecord::kMaxNameChars);
}

} // namespace

QColor qColor(Colour colour) {
    // redOf, greenOf and blueOf split the packed Colour; colourOf packs the three channels back,
    // and alpha is dropped.
    return QColor(redOf(colour), greenOf(colour), blueOf(colour));
}

Colour colourOf(const QColor& colour) {
    return colourOf(colour.red(), colour.green(), colour.blue());
}

void Instalar_Colores_Foco(QWidget* container, Colour focused) {
    if (!container)
        return;
    // One filter, owned by the container, serves all its controls; it is created even when no
    // control qualifies.
    auto* filter = new FocusColourFilter(container, focused);
    QList<QWidget*> controls;
    collectEditLike(container, controls);
    for (QWidget* control : controls) {
        // Read-only controls are left out, and the marker keeps a control from getting a second
        // filter when this runs again on the same or an enclosing container.
        if (isReadOnly(control) || control->property(kFocusColourProperty).toBool())
            continue;
        control->setProperty(kFocusColourProperty, true);
        control->installEventFilter(filter);
    }
}

void Modo_Edicion_Control(QWidget* control, int mode, bool flat) {
    if (!control)
        return;
    // Modes 0 and 1 set read-only and editable state and colour; any other mode leaves those
    // alone.
    if (mode == 0 || mode == 1) {
        const bool editable = mode == 1;
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setReadOnly(!editable);
            // With flat, the frame follows editability, so a read-only edit shows without a
            // border.
            if (flat)
                edit->setFrame(editable);
        } else if (auto* memo = qobject_cast<QTextEdit*>(control)) {
            memo->setReadOnly(!editable);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
            memo->setReadOnly(!editable);
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(control)) {
            spin->setReadOnly(!editable);
            if (flat)
                spin->setFrame(editable);
        } else if (auto* combo = qobject_cast<QComboBox*>(control); combo && flat) {
            combo->setFrame(editable);
        }
        setBackground(control, qColor(editable ? kEditableColour : kReadOnlyColour));
        // Read-only controls can still take the focus by a click but are left out of the Tab
        // order.
        control->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
    }
    // A combo box has no read-only state, so it is locked by disabling it in every mode except 1.
    if (qobject_cast<QComboBox*>(control))
        control->setEnabled(mode == 1);
}

void Modo_Edicion_Controles(QWidget* container, int mode, bool flat) {
    if (!container)
        return;
    QList<QWidget*> controls;
    collectEditLike(container, controls);
    for (QWidget* control : controls) {
        // Item views are collected but left alone, so they keep their own editing behaviour.
        if (!qobject_cast<QAbstractItemView*>(control))
            Modo_Edicion_Control(control, mode, flat);
    }
}

void Colorear_Controles(QWidget* container, int type) {
    if (!container)
        return;
    QList<QWidget*> controls;
    collectEditLike(container, controls);
    // Color_Tipo gives one background, which is applied to every collected control, item views
    // included.
    const QColor colour = qColor(Color_Tipo(type));
    for (QWidget* control : controls)
        setBackground(control, colour);
}

void Habilitar_Controles(QWidget* container, bool enabled) {
    if (!container)
        return;
    // Tab and stacked widgets are walked page by page, including pages not on show, rather than
    // through their inner children.
    if (auto* tabs = qobject_cast<QTabWidget*>(container)) {
        for (int page = 0; page < tabs->count(); ++page)
            Habilitar_Controles(tabs->widget(page), enabled);
        return;
    }
    if (auto* stack = qobject_cast<QStackedWidget*>(container)) {
        for (int page = 0; page < stack->count(); ++page)
            Habilitar_Controles(stack->widget(page), enabled);
        return;
    }
    for (QWidget* child : ownChildren(container)) {
        if (isContainer(child)) {
            Habilitar_Controles(child, enabled);
            continue;
        }
        // Texts stay readable and grids scrollable; their own read-only state says the rest.
        if (qobject_cast<QLabel*>(child) || qobject_cast<QLineEdit*>(child) ||
            qobject_cast<QTextEdit*>(child) || qobject_cast<QPlainTextEdit*>(child) ||
            qobject_cast<QTableView*>(child) || qobject_cast<QTreeView*>(child))
            continue;
        // Anything else that is not a container, such as buttons, check boxes and combo boxes, is
        // enabled or disabled directly.
        child->setEnabled(enabled);
    }
}

void Mostrar_Elemento(QObject* item, bool visible) {
    if (auto* action = qobject_cast<QAction*>(item)) {
        // Visibility and the enabled state move together, so a hidden item is also disabled.
        action->setVisible(visible);
        action->setEnabled(visible);
    } else if (auto* widget = qobject_cast<QWidget*>(item)) {
        widget->setVisible(visible);
        widget->setEnabled(visible);
    }
}

FontRecord Fuente_A_Registro(const QFont& font, Colour colour) {
    FontRecord record;
    record.name = cutName(font.family());
    // A font sized in pixels reports a point size of -1; it is stored as 0, which
    // Registro_A_Fuente treats as no size.
    record.size = font.pointSize() > 0 ? font.pointSize() : 0;
    record.style = styleBits(font);
    record.colour = colour;
    return record;
}

FontRecord Fuente_A_Registro(const QWidget& control) {
    // The colour comes from the WindowText role, one of the three roles that setTextColour writes.
    return Fuente_A_Registro(control.font(),
                             colourOf(control.palette().color(QPalette::WindowText)));
}

void Registro_A_Fuente(const FontRecord& record, QWidget& control) {
    QFont font = control.font();
    // An empty name or a size of 0 keeps the control's current family or size; the style bits and
    // the colour are always applied.
    if (!record.name.isEmpty())
        font.setFamily(record.name);
    if (record.size > 0)
        font.setPointSize(record.size);
    applyStyle(font, record.style);
    control.setFont(font);
    setTextColour(control, record.colour);
}

void Mostrar_Fuente(const FontRecord& record, QWidget& control) {
    // The text takes the form " Sans, 10" with a leading space, which Leer_Fuente_Control parses
    // back; the size, style and colour are applied to the font, but the family is not.
    control.setProperty("text", QStringLiteral(" %1, %2").arg(record.name).arg(record.size));
    QFont font = control.font();
    if (record.size > 0)
        font.setPointSize(record.size);
    applyStyle(font, record.style);
    control.setFont(font);
    setTextColour(control, record.colour);
}

FontRecord Leer_Fuente_Control(const QWidget& control) {
    const QString text = control.property("text").toString();
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    // The record starts from the control's current font and colour, and only the name and the size
    // are replaced from the text.
    FontRecord record = Fuente_A_Registro(control);
    record.name = cutName(text.left(comma < 0 ? text.size() : comma).trimmed());
    bool ok = false;
    // Example: " Sans, 10" gives the name Sans and size 10; "Sans" with no comma, or an unparsable
    // size, gives size 8.
    const int size = comma < 0 ? 0 : text.mid(comma + 1).trimmed().toInt(&ok);
    record.size = ok ? size : kDefaultFontSize;
    return record;
}

bool Instalar_Intro_Combo(QComboBox* combo, std::function<void()> handler) {
    if (!combo)
        return false;
    // A second Enter handler on the same combo box is refused with a message instead of being
    // stacked.
    if (combo->property(kEnterHandlerProperty).toBool()) {
        refuseSecondHandler(QStringLiteral("OnKeyPress"), combo);
        return false;
    }
    combo->setProperty(kEnterHandlerProperty, true);
    auto* filter = new ComboEnterFilter(combo, std::move(handler));
    combo->installEventFilter(filter);
    // An editable combo box takes its keys through its edit, which may be replaced later.
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
    return true;
}

bool Instalar_Dibujo_Lista(QAbstractItemView* list, const QColor& selection) {
    if (!list)
        return false;
    if (list->property(kListDrawingProperty).toBool()) {
        refuseSecondHandler(QStringLiteral("OnDrawItem"), list);
        return false;
    }
    list->setProperty(kListDrawingProperty, true);
    QPalette palette = list->palette();
    // Only the inactive selection colours change, so a selection keeps the given colour after the
    // list loses focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, selection);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    list->setPalette(palette);
    return true;
}

ColumnLayout Guardar_Columnas_Grid(QHeaderView& header) {
    ColumnLayout layout;
    // count holds the header's full column count; a layout is restored only onto a header with the
    // same count.
    layout.count = header.count();
    // At most kMaxColumns visual positions are stored; columns beyond that are not saved.
    const int stored = std::min(header.count(), ColumnLayout::kMaxColumns);
    for (int position = 0; position < stored; ++position) {
        const int column = header.logicalIndex(position);
        const bool hidden = header.isSectionHidden(column);
        // A hidden column shows its width only while shown.
        if (hidden)
            header.showSection(column);
        const int width = header.sectionSize(column);
        if (hidden)
            header.hideSection(column);
        // Entries are indexed by visual position; a width that is not positive is stored as
        // kDefaultWidth.
        layout.widths[position] =
            static_cast<std::int16_t>(width > 0 ? width : ColumnLayout::kDefaultWidth);
        layout.visible[position] = !hidden;
        // Ids are the logical index plus one, cut to a byte, so 0 means no id; column 3 is stored
        // as 4.
        layout.ids[position] = static_cast<std::uint8_t>((column + 1) & 0xFF);
    }
    layout.stored = true;
    return layout;
}

void Restaurar_Columnas_Grid(const ColumnLayout& layout, QHeaderView& header) {
    if (!layout.stored || layout.count != header.count())
        return;
    const int stored = std::min(header.count(), ColumnLayout::kMaxColumns);
    // A layout whose ids are all 0 keeps the current column order and is only resized.
    const bool hasIds = std::any_of(layout.ids.begin(), layout.ids.begin() + stored,
                                    [](std::uint8_t id) { return id != 0; });
    if (hasIds) {
        for (int position = 0; position < stored; ++position) {
            // Each saved column is moved to its position in turn, which rebuilds the order from
            // the left; ids 3,1,2 put logical column 2 first.
            const int column = layout.ids[position] - 1;
            if (column >= 0 && column < header.count())
                header.moveSection(header.visualIndex(column), position);
        }
    }
    // When no column was saved as visible, visibility is left as it is, so such a record never
    // hides every column.
    const bool hasVisible = std::any_of(layout.visible.begin(), layout.visible.begin() + stored,
                                        [](bool shown) { return shown; });
    for (int position = 0; position < stored; ++position) {
        const int column = header.logicalIndex(position);
        // A stored width of 0 leaves that column's width as it is.
        if (layout.widths[position] != 0)
            header.resizeSection(column, layout.widths[position]);
        if (hasVisible)
            header.setSectionHidden(column, !layout.visible[position]);
    }
}

QString chooseFolder(QWidget* parent, const QString& title, const QString& start) {
    QFileDialog dialog(parent, title, start);
    dialog.setObjectName(QStringLiteral("FolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Hidden folders are listed as well, without the . and .. entries.
    dialog.setFilter(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot);
    // Cancelling, or an empty selection, gives an empty string, which Elegir_Carpeta reads as no
    // choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool Elegir_Carpeta(const QString& label, const QString& initialFolder, QLineEdit* edit,
                    const FolderChooser& chooser) {
    if (!edit || !chooser)
        return false;
    // The chooser opens over the edit's window; an empty result leaves the edit unchanged.
    const QString chosen = chooser(edit->window(), label, initialFolder);
    if (chosen.isEmpty())
        return false;
    const QFileInfo info(chosen);
    // A path that names a file is refused, while a path that does not exist yet is accepted.
    if (info.exists() && !info.isDir()) {
        Mostrar_Aviso(QString(),
                      QStringLiteral("The following file is not a folder:\r\r%1")
                          .arg(QDir::toNativeSeparators(chosen)),
                      MessageKind::Warning);
        return false;
    }
    edit->setText(QDir::toNativeSeparators(chosen));
    edit->setFocus();
    return true;
}

void Reajustar_Ventana(QWidget* window) {
    if (!window)
        return;
    if (QLayout* layout = window->layout()) {
        // Invalidating before activating makes the layout recompute the sizes it had cached.
        layout->invalidate();
        layout->activate();
    }
    window->updateGeometry();
    window->update();
}

void Pintar_Degradado(QPainter& painter, Colour from, Colour to, bool across, const QRect& rect,
                      int bands) {
    // Each band is clipped to the rectangle, so no band from gradientBands paints outside it.
    for (const GradientBand& band : gradientBands(from, to, across, rect, bands))
        painter.fillRect(band.rect.intersected(rect), qColor(band.colour));
}

bool Degradar_Barra(QToolBar* toolbar, bool report) {
    if (!toolbar)
        return false;
    // A second call on the same toolbar installs no second painter; report decides whether the
    // refusal is shown.
    if (toolbar->property(kGradientProperty).toBool()) {
        if (report)
            Mostrar_Aviso(QString(),
                          QStringLiteral("Error: %1.OnCustomDraw ya está asignado")
                              .arg(toolbar->objectName()),
                          MessageKind::Warning);
        return false;
    }
    toolbar->setProperty(kGradientProperty, true);
    // The switch is turned on only when it has no value yet, so a state already set through
    // setGradientToolbars survives.
    if (!toolbar->property(kGradientOnProperty).isValid())
        toolbar->setProperty(kGradientOnProperty, true);
    toolbar->setContentsMargins(0, 0, 0, 0);
    toolbar->installEventFilter(new ToolbarGradientPainter(toolbar));
    toolbar->update();
    return true;
}

void setGradientToolbars(QWidget* window, bool on) {
    if (!window)
        return;
    for (QToolBar* toolbar : window->findChildren<QToolBar*>()) {
        // Only toolbars with the painter installed are switched; the rest keep their own look.
        if (!toolbar->property(kGradientProperty).toBool())
            continue;
        toolbar->setProperty(kGradientOnProperty, on);
        toolbar->update();
    }
}

void nameToolBarButtons(QToolBar* bar) {
    for (QAction* item : bar->actions()) {
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(item));
        if (button && !item->isSeparator()) {
            // The accessible name is the action's text without & markers, so &Save becomes Save.
            button->setAccessibleName(QString(item->text()).remove(QLatin1Char('&')));
            button->setProperty(kDynamicTextProperty, true);
        }
    }
}

} // namespace tovik
