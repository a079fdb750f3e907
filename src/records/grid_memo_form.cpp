/*
 * Implements the grid window of a list memo: a GridMemoRows model holds the entries, a
 * GridMemoView shows them, and a GridMemoDelegate gives each value cell a one-line GridMemoEditor,
 * while column 0 holds positions and is never edited. TFormGridMemo follows the owner data set's
 * state to switch editability, edit triggers and the visible commands. Keys reach the commands
 * through actionForKey from both the view and an open editor. Moves into protected columns pass
 * guardedTarget, which runs the access check. Application-wide focus changes tint the grid and
 * drop a blank current row when the user leaves. Column widths are kept as shares, laid out on
 * every resize and saved to the options record.
 */
#include "records/grid_memo_form.h"

#include "engine/data_set_notifier.h"
#include "options/options_store.h"
#include "records/grid_memo_layout.h"
#include "records/grid_memo_rows.h"
#include "security/form_generador_passwords.h"
#include "security/site_list.h"
#include "shell/control_helpers.h"
#include "util/clipboard.h"
#include "util/message_dialogs.h"
#include "util/record_questions.h"
#include "util/shell_open.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tovik {

namespace {

// The background the grid takes while the record is edited and the focus is inside the list; see
// applyLook.
QColor focusColour() {
    Colour colour = optionsRecord().get(opt::cCamposConFoco);
    // A record that was never loaded holds zeros, not a colour anyone chose.
    if (colour == 0 || colour == opt::kNoColour)
        colour = kDefaultFocusedColour;
    return qColor(colour);
}

// Clamps the column count to 1..kGridMemoMaxColumns, cuts or pads the captions with empty strings
// to that count, and gives equal shares when the share count differs: 3 columns with 5 shares
// become {33, 33, 33}, and the remaining per cent is not given out.
GridMemoSetup normalised(GridMemoSetup setup) {
    setup.columns = std::clamp(setup.columns, 1, kGridMemoMaxColumns);
    setup.captions = setup.captions.mid(0, setup.columns);
    while (setup.captions.size() < setup.columns)
        setup.captions.append(QString());
    if (setup.defaultShares.size() != setup.columns)
        setup.defaultShares = QList<int>(setup.columns, 100 / setup.columns);
    return setup;
}

bool isEnterKey(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// Return or keypad Enter with no modifier beyond the keypad flag; Ctrl+Return is left to the
// open-address command.
bool plainEnter(const QKeyEvent& event) {
    return isEnterKey(event) && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

bool isClipboardKey(const QKeyEvent& event) {
    return event.matches(QKeySequence::Copy) || event.matches(QKeySequence::Cut) ||
           event.matches(QKeySequence::Paste);
}

// Values of protected columns go through copySecret; all other values go straight to the clipboard
// service.
void copyText(const QString& text, bool secret) {
    if (secret)
        copySecret(text);
    else
        Service<ClipboardAccess>::get().setText(text, false);
}

} // namespace

// While a window of our own (a question, the generator) is open, the focus leaving the grid is
// not the user leaving the list.
class TFormGridMemo::Busy {
public:
    // Counts the windows of our own that are open; focusMoved treats leaving the grid as the user
    // leaving only while the count is 0. Nesting is allowed, since each guard undoes exactly its
    // own increment.
    explicit Busy(const TFormGridMemo& form)
        : m_form(form) {
        ++m_form.m_busy;
    }
    ~Busy() { --m_form.m_busy; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    const TFormGridMemo& m_form;
};

// --- cell editor ------------------------------------------------------------------------------

GridMemoEditor::GridMemoEditor(TFormGridMemo& form, int column, QWidget* parent)
    : SecretLineEdit(parent)
    , m_form(form)
    , m_column(column) {
    setObjectName(QStringLiteral("CellEditor"));
    // Whether the column is protected decides how this editor treats selection.
    setKeepsOffSelection(form.isProtected(column));
    setMaxLength(kMaxSiteValueLength);
    setFrame(false);
    // The grid's own menu serves the editor too, so every copy goes through our clipboard.
    setContextMenuPolicy(Qt::NoContextMenu);
    // Runs on every change, typed or pasted, so the cell never holds a line break.
    connect(this, &QLineEdit::textChanged, this, &GridMemoEditor::keepOneLine);
}

// Claiming the override keeps the window's shortcuts from firing, so the key arrives here as a key
// press. For command keys, the delegate's event filter then triggers the command; clipboard keys
// go to keyPressEvent.
bool GridMemoEditor::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (m_form.actionForKey(key) || isClipboardKey(key)) {
            event->accept();
            return true;
        }
    }
    return SecretLineEdit::event(event);
}

// Copy and cut pass through the form, so text from protected columns reaches the clipboard as a
// secret, and paste is reduced to one line.
void GridMemoEditor::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        m_form.copyFromEditor(*this, event->matches(QKeySequence::Cut));
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        m_form.pasteIntoEditor(*this);
        return;
    }
    SecretLineEdit::keyPressEvent(event);
}

void GridMemoEditor::keepOneLine() {
    QString current = text();
    if (!current.contains(QLatin1Char('\r')) && !current.contains(QLatin1Char('\n')))
        return;
    // "\r\n" becomes two spaces, so the text keeps its length; for example, "ab\ncd" with the
    // cursor at 5 becomes "ab cd" with the cursor still at 5.
    const int cursor = cursorPosition();
    // One space for each break keeps the cursor where it was.
    current.replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    setText(current);
    setCursorPosition(cursor);
}

// --- delegate ---------------------------------------------------------------------------------

GridMemoDelegate::GridMemoDelegate(TFormGridMemo& form, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_form(form) {}

QWidget* GridMemoDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
    // The position column never gets an editor.
    if (index.column() < 1)
        return nullptr;
    auto* editor = new GridMemoEditor(m_form, index.column(), parent);
    // Remembered so that the view's openEditor can reach the editor; forget clears it when the
    // view closes it.
    m_editor = editor;
    // Hooks the first-keystroke change notice and refreshes the commands, since copy now depends
    // on the open editor.
    m_form.editorOpening(*editor);
    return editor;
}

void GridMemoDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

void GridMemoDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    // Breaks are flattened again by oneLineSiteValue before the value reaches the model.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, oneLineSiteValue(line->text()), Qt::EditRole);
}

void GridMemoDelegate::forget(QWidget* editor) {
    if (m_editor == editor)
        m_editor = nullptr;
}

void GridMemoDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the position column takes the host's colour, and only when a valid one was set.
    if (index.column() == 0 && fixedColumnColour.isValid())
        option->backgroundBrush = fixedColumnColour;
}

// Sees the editor's key presses before the editor does. Enabled command keys come first, so
// Ctrl+Up or Insert works while a cell is open. A plain Enter then commits and closes the cell and
// moves on with advanceAfterEnter.
bool GridMemoDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<GridMemoEditor*>(watched);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (QAction* action = m_form.actionForKey(key)) {
            action->trigger();
            return true;
        }
        if (plainEnter(key)) {
            // Taken before the commit and close, so the move starts from the cell that was being
            // edited.
            const QModelIndex from = m_form.grid()->currentIndex();
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            m_form.advanceAfterEnter(from);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

// --- view -------------------------------------------------------------------------------------

GridMemoView::GridMemoView(TFormGridMemo& form, QWidget* parent)
    : QTableView(parent)
    , m_form(form) {
    setObjectName(QStringLiteral("DBGrid"));
    setAccessibleName(QStringLiteral("Sites"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // Tab leaves the list; the arrows move between its cells.
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    // Lets layoutColumns set widths below the style's usual minimum.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setStretchLastSection(false);
}

// Only while the view is actually editing; at other times any editor pointer the delegate holds is
// ignored.
GridMemoEditor* GridMemoView::openEditor() const {
    if (state() != QAbstractItemView::EditingState)
        return nullptr;
    auto* delegate = qobject_cast<GridMemoDelegate*>(itemDelegate());
    return delegate ? delegate->openEditor() : nullptr;
}

// With keep, the typed text is committed first; without it, RevertModelCache drops the text.
// Returns whether an editor was open, which pasteValue uses to reopen one.
bool GridMemoView::closeOpenEditor(bool keep) {
    GridMemoEditor* editor = openEditor();
    if (!editor)
        return false;
    if (keep)
        commitData(editor);
    closeEditor(editor,
                keep ? QAbstractItemDelegate::NoHint : QAbstractItemDelegate::RevertModelCache);
    return true;
}

// Copy and Paste are claimed so that keyPressEvent can route them through the commands; Cut is not
// claimed and stays with the base class.
bool GridMemoView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (m_form.actionForKey(key) || key.matches(QKeySequence::Copy) ||
            key.matches(QKeySequence::Paste)) {
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

// Command keys come first, then copy and paste through the named commands, and these do nothing
// while disabled. A plain Enter opens the current cell while editing; every other key takes the
// table's default path.
void GridMemoView::keyPressEvent(QKeyEvent* event) {
    if (QAction* action = m_form.actionForKey(*event)) {
        action->trigger();
        return;
    }
    // The view's own copy would put the masked text on the clipboard unmarked.
    const char* clipboardAction = event->matches(QKeySequence::Copy)    ? "AccCopiar"
                                  : event->matches(QKeySequence::Paste) ? "AccPegar"
                                                                        : nullptr;
    if (clipboardAction) {
        if (auto* action = m_form.findChild<QAction*>(QLatin1String(clipboardAction));
            action && action->isEnabled())
            action->trigger();
        return;
    }
    // Enter opens the cell through edit, so mayOpenEditor still applies.
    if (plainEnter(*event) && m_form.editing() && currentIndex().isValid()) {
        edit(currentIndex(), QAbstractItemView::EditKeyPressed, event);
        return;
    }
    QTableView::keyPressEvent(event);
}

// When the guard redirects a click on a protected cell (editing, access refused), the click only
// moves to column 1 of that row and is swallowed. Clicks on empty space or allowed cells behave as
// usual.
void GridMemoView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex at = indexAt(event->position().toPoint());
    const QModelIndex target = m_form.guardedTarget(currentIndex(), at);
    if (at.isValid() && target != at) {
        setCurrentIndex(target);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void GridMemoView::contextMenuEvent(QContextMenuEvent* event) {
    m_form.showMenu(event->globalPos());
    event->accept();
}

// Arrow and paging moves pass through the same guard as clicks.
QModelIndex GridMemoView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    return m_form.guardedTarget(currentIndex(), QTableView::moveCursor(action, modifiers));
}

// The guard is asked only when the call would really open an editor: no cell already open, and the
// trigger is AllEditTriggers (from edit(index)) or one currently enabled. That keeps the access
// prompt from appearing for triggers that would do nothing.
bool GridMemoView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opens =
        state() != QAbstractItemView::EditingState &&
        (trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger));
    if (opens && index.isValid() && !m_form.mayOpenEditor(index))
        return false;
    return QTableView::edit(index, trigger, event);
}

// The delegate drops its pointer before the base class releases the editor, so openEditor never
// returns a closed one.
void GridMemoView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (auto* delegate = qobject_cast<GridMemoDelegate*>(itemDelegate()))
        delegate->forget(editor);
    QTableView::closeEditor(editor, hint);
}

// --- window -----------------------------------------------------------------------------------

TFormGridMemo::TFormGridMemo(QWidget* hostPanel, engine::DataSet& owner, GridMemoSetup setup)
    : QWidget(hostPanel)
    , generatePassword([](QWidget* parent) { return Generar_Password(parent); })
    , m_owner(owner)
    , m_setup(normalised(std::move(setup)))
    , m_host(hostPanel) {
    setObjectName(QStringLiteral("FormGridMemo"));
    m_rows = new GridMemoRows(m_setup.captions, m_setup.protectedColumns, this);
    m_view = new GridMemoView(*this, this);
    m_delegate = new GridMemoDelegate(*this, m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setModel(m_rows);
    // The position column keeps the fixed width layoutColumns gives it; dragging it is not
    // offered.
    m_view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_view->horizontalHeader()->setVisible(m_setup.showTitles);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    // Sets the font only when the setup's font sets some attribute, so an untouched font leaves
    // the host's font in place.
    if (m_setup.font.resolveMask() != 0)
        setFont(m_setup.font);

    m_shares = m_setup.defaultShares;
    // Saved shares replace the defaults only when a slot is named and readGridMemoShares accepts
    // its bytes for this column count.
    if (m_setup.widthsSlot) {
        if (auto saved =
                readGridMemoShares(optionsRecord().bytes(*m_setup.widthsSlot), m_setup.columns))
            m_shares = *saved;
    }
    buildActions();
    buildButtons(*layout);

    connect(m_rows, &GridMemoRows::changed, this, &TFormGridMemo::notifyChanged);
    // The widths are computed with the row count, so a change in the number of rows lays the
    // columns out again.
    const auto rowsChanged = [this] {
        layoutColumns();
        updateActions();
    };
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(m_rows, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(m_rows, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(m_rows, &QAbstractItemModel::dataChanged, this, &TFormGridMemo::updateActions);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFormGridMemo::updateActions);
    connect(&m_owner.notifier(), &engine::DataSetNotifier::stateChanged, this,
            &TFormGridMemo::followOwnerState);
    connect(qApp, &QApplication::focusChanged, this, &TFormGridMemo::focusMoved);
    // Resizes made by layoutColumns itself are ignored; a user drag only sets m_userResizing, and
    // the drag is taken up when the mouse is released over the header.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_layingOut)
            m_userResizing = true;
    });
    // The header viewport reports the end of a drag, the view viewport reports resizes, and the
    // host reports palette changes.
    m_view->horizontalHeader()->viewport()->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    if (m_host)
        m_host->installEventFilter(this);
    // Sets triggers, editability and the commands for whatever state the owner is already in.
    followOwnerState();
}

TFormGridMemo::~TFormGridMemo() = default;

// WidgetWithChildrenShortcut lets a command's keys fire only while the focus is in this window,
// the view or a cell editor. A null handler leaves the connection to the caller, as the reveal
// command does with toggled.
QAction* TFormGridMemo::addCommand(const char* name, const QString& text,
                                   const QKeySequence& shortcut, void (TFormGridMemo::*handler)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    if (handler)
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    return action;
}

void TFormGridMemo::buildActions() {
    m_add = addCommand("AccCrear", QStringLiteral("&Add line"), QKeySequence(Qt::Key_Insert),
                       &TFormGridMemo::addLine);
    m_delete = addCommand("AccBorrar", QStringLiteral("Dele&te line"),
                          QKeySequence(Qt::CTRL | Qt::Key_Delete), &TFormGridMemo::deleteLine);
    m_up = addCommand("AccSubir", QStringLiteral("Move &up"), QKeySequence(Qt::CTRL | Qt::Key_Up),
                      &TFormGridMemo::moveUp);
    m_down = addCommand("AccBajar", QStringLiteral("Move &down"),
                        QKeySequence(Qt::CTRL | Qt::Key_Down), &TFormGridMemo::moveDown);
    m_copy = addCommand("AccCopiar", QStringLiteral("Copy"),
                        QKeySequence(Qt::CTRL | Qt::Key_Insert), &TFormGridMemo::copyValue);
    m_paste = addCommand("AccPegar", QStringLiteral("Paste"),
                         QKeySequence(Qt::SHIFT | Qt::Key_Insert), &TFormGridMemo::pasteValue);
    m_generate = addCommand("AccGenerador", QStringLiteral("&Generate password"),
                            QKeySequence(Qt::CTRL | Qt::Key_G), &TFormGridMemo::generateValue);
    m_open = addCommand("AccAbrirEnlace", QStringLiteral("&Open address"),
                        QKeySequence(Qt::CTRL | Qt::Key_Return), &TFormGridMemo::openAddress);
    m_reveal = addCommand("AccMostrarClaves", QStringLiteral("Show passwords"),
                          QKeySequence(Qt::CTRL | Qt::Key_H), nullptr);
    m_reveal->setCheckable(true);
    connect(m_reveal, &QAction::toggled, this, &TFormGridMemo::toggleReveal);
    m_viewField = addCommand("AccVer", QStringLiteral("View field"),
                             QKeySequence(Qt::CTRL | Qt::Key_J), &TFormGridMemo::viewField);
    m_viewField->setToolTip(QStringLiteral("Content of current field"));
    m_viewField->setStatusTip(QStringLiteral("Content of current field"));
    // No shortcut: actionForKey skips commands with an empty sequence.
    m_restore = addCommand("AccRestaurarColumnas", QStringLiteral("Restore column widths"), {},
                           &TFormGridMemo::restoreColumns);
    // These are hidden while the record is only browsed.
    m_editOnly = {m_add, m_delete, m_up, m_down, m_paste, m_generate};

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("MenuGridMemo"));
    m_menu->addActions({m_add, m_delete, m_up, m_down});
    m_menu->addSeparator();
    m_menu->addActions({m_copy, m_paste, m_generate});
    m_menu->addSeparator();
    m_menu->addActions({m_open, m_reveal, m_viewField});
    m_menu->addSeparator();
    m_menu->addAction(m_restore);
    // Undoes the clipboard-based disabling of paste that prepareMenu applies for the menu alone.
    connect(m_menu, &QMenu::aboutToHide, this, &TFormGridMemo::updateActions);
}

// The line commands as buttons under the list, for whoever does not look for them in the menu or
// know their keys; shown while the record is edited.
void TFormGridMemo::buildButtons(QVBoxLayout& layout) {
    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("PanelBotones"));
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 2, 0, 0);
    const struct {
        QAction* action;
        const char* name;
    } commands[] = {
        {m_add, "BtnCrear"}, {m_delete, "BtnBorrar"}, {m_up, "BtnSubir"}, {m_down, "BtnBajar"}};
    for (const auto& command : commands) {
        auto* button = new QToolButton(m_buttons);
        button->setObjectName(QLatin1String(command.name));
        button->setDefaultAction(command.action);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Strips the mnemonic marks: "&Add line" gives the name "Add line", and the tooltip adds
        // the key in the platform's text.
        button->setAccessibleName(command.action->text().remove(QLatin1Char('&')));
        button->setToolTip(QStringLiteral("%1 (%2)").arg(
            button->accessibleName(),
            command.action->shortcut().toString(QKeySequence::NativeText)));
        // The focus stays in the list; the keys of the commands work there.
        button->setFocusPolicy(Qt::NoFocus);
        row->addWidget(button);
    }
    row->addStretch(1);
    layout.addWidget(m_buttons);
}

bool TFormGridMemo::editing() const {
    const engine::DataSetState state = m_owner.state();
    return state == engine::DataSetState::Edit || state == engine::DataSetState::Insert;
}

bool TFormGridMemo::isProtected(int column) const {
    return m_rows->isProtected(column);
}

// An empty check allows everything. The guard keeps a password prompt's focus change from counting
// as leaving the list.
bool TFormGridMemo::accessAllowed() const {
    if (!m_setup.accessCheck)
        return true;
    const Busy busy(*this); // the check may ask for the program password
    return m_setup.accessCheck();
}

// Returns the target unchanged when not editing, when the target is invalid or unprotected, or
// when the move stays in the same column, since access was settled on entering it. Only otherwise
// does it ask; a refusal lands on column 1 of the same row. For example, (2,1) to (2,4) with
// access refused ends at (2,1), while (2,4) to (3,4) never asks.
QModelIndex TFormGridMemo::guardedTarget(const QModelIndex& from, const QModelIndex& to) const {
    if (!editing() || !to.isValid() || !isProtected(to.column()))
        return to;
    if (from.isValid() && from.column() == to.column())
        return to;
    return accessAllowed() ? to : to.siblingAtColumn(1);
}

// Only while editing, never in the position column, and protected columns need the access check.
bool TFormGridMemo::mayOpenEditor(const QModelIndex& index) const {
    if (!editing() || index.column() < 1)
        return false;
    return !isProtected(index.column()) || accessAllowed();
}

void TFormGridMemo::editorOpening(GridMemoEditor& editor) {
    // Opening a cell changes nothing; the first thing typed into it does, before it reaches the
    // row, so that the record's OK is there to press while the cell is still open.
    connect(&editor, &QLineEdit::textEdited, this, &TFormGridMemo::notifyBeforeChange);
    updateActions();
}

// Keypad Enter counts as Return and the keypad flag is dropped, so Ctrl+keypad Enter matches the
// Ctrl+Return of open-address. The first enabled command whose shortcut equals the pressed
// combination exactly is returned, in the order the commands were added.
QAction* TFormGridMemo::actionForKey(const QKeyEvent& event) const {
    Qt::Key key = static_cast<Qt::Key>(event.key());
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const QKeySequence pressed(QKeyCombination(event.modifiers() & ~Qt::KeypadModifier, key));
    for (QAction* action : actions()) {
        if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed)
            return action;
    }
    return nullptr;
}

void TFormGridMemo::followOwnerState() {
    const bool on = editing();
    // When the record stops being edited, text typed into an open cell is dropped rather than
    // written.
    if (!on)
        m_view->closeOpenEditor(false);
    m_rows->setEditable(on);
    m_view->setEditTriggers(on ? QAbstractItemView::DoubleClicked |
                                     QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed
                               : QAbstractItemView::NoEditTriggers);
    applyLook();
    updateActions();
}

// Delete needs a current cell; up and down need at least two rows and leave the bounds to
// swapWithNext. Copy needs a non-empty current value or an open editor. Paste needs a value
// column, generate needs a password column, and open needs a non-blank address in the current row.
void TFormGridMemo::updateActions() {
    const bool on = editing();
    const QModelIndex current = m_view->currentIndex();
    const bool selected = current.isValid();
    const bool hasValue = selected && !currentValue().isEmpty();
    const int count = m_rows->rowCount();
    for (QAction* action : m_editOnly)
        action->setVisible(on);
    m_buttons->setVisible(on);
    m_add->setEnabled(on);
    m_delete->setEnabled(on && count > 0 && selected);
    m_up->setEnabled(on && count >= 2);
    m_down->setEnabled(on && count >= 2);
    m_copy->setEnabled(hasValue || m_view->openEditor());
    m_paste->setEnabled(on && selected && current.column() >= 1);
    m_viewField->setEnabled(hasValue);
    m_generate->setEnabled(on && selected && m_setup.passwordColumns.contains(current.column()));
    const int address = m_setup.addressColumn;
    m_open->setVisible(address > 0);
    m_open->setEnabled(address > 0 && selected &&
                       !m_rows->value(current.row(), address).trimmed().isEmpty());
}

// Paste additionally needs clipboard text, checked only when the menu opens.
void TFormGridMemo::prepareMenu() {
    updateActions();
    if (m_paste->isEnabled())
        m_paste->setEnabled(!Service<ClipboardAccess>::get().text().isEmpty());
}

void TFormGridMemo::showMenu(const QPoint& globalPosition) {
    // Commits an open cell first, so the commands act on the stored values.
    m_view->closeOpenEditor(true);
    prepareMenu();
    m_menu->popup(globalPosition);
}

void TFormGridMemo::applyLook() {
    QPalette palette = m_view->palette();
    const QColor hostColour =
        m_host ? m_host->palette().color(m_host->backgroundRole()) : palette.color(QPalette::Base);
    // The focus colour shows only while editing with the focus inside; otherwise the grid blends
    // with the host's background.
    palette.setColor(QPalette::Base, editing() && m_inside ? focusColour() : hostColour);
    m_view->setPalette(palette);
}

void TFormGridMemo::setFixedColumnColour(const QColor& colour) {
    m_delegate->fixedColumnColour = colour;
    m_view->viewport()->update();
}

bool TFormGridMemo::eventFilter(QObject* watched, QEvent* event) {
    // A palette change on the host changes the colour applyLook copies.
    if (watched == m_host && event->type() == QEvent::PaletteChange)
        applyLook();
    else if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        layoutColumns();
    else if (watched == m_view->horizontalHeader()->viewport() &&
             event->type() == QEvent::MouseButtonRelease && m_userResizing) {
        // The drag is over: layoutColumns now turns the dragged widths into shares.
        m_userResizing = false;
        m_userResized = true;
        layoutColumns();
    }
    return QWidget::eventFilter(watched, event);
}

void TFormGridMemo::focusMoved(QWidget*, QWidget* to) {
    // No focus at all: another program or a popup has it, the user has not left the list.
    if (!to)
        return;
    // The cell editor is a descendant of the view, so moving into it still counts as inside.
    const bool inside = to == m_view || m_view->isAncestorOf(to);
    if (inside && !m_inside)
        enterGrid();
    else if (!inside && m_inside && m_busy == 0)
        leaveGrid();
}

void TFormGridMemo::enterGrid() {
    m_inside = true;
    if (!editing())
        return;
    applyLook();
    const QModelIndex current = m_view->currentIndex();
    // While editing, arriving with no current cell or on the position column goes to column 1 of
    // that row, or of row 0 when there is none.
    if (m_rows->rowCount() > 0 && (!current.isValid() || current.column() == 0))
        goToCell(current.isValid() ? current.row() : 0, 1);
}

void TFormGridMemo::leaveGrid() {
    m_inside = false;
    applyLook();
    if (!editing())
        return;
    // Leaving commits the open cell, then removes the current row if it is blank. The current cell
    // moves to the same column of the row now at that place, or of the last row: for example,
    // removing blank row 2 of 3 selects row 1.
    m_view->closeOpenEditor(true);
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || !m_rows->isBlank(current.row()))
        return;
    const int row = current.row();
    m_rows->removeRowAt(row);
    if (m_rows->rowCount() > 0)
        m_view->setCurrentIndex(
            m_rows->index(std::min(row, m_rows->rowCount() - 1), current.column()));
}

void TFormGridMemo::goToCell(int row, int column) {
    const QModelIndex target = m_rows->index(row, column);
    // Passes through the guard too, so the move may end in column 1 instead.
    if (target.isValid())
        m_view->setCurrentIndex(guardedTarget(m_view->currentIndex(), target));
}

// Runs before the rows change, so the owner's change callback comes first; notifyChanged runs
// after a change and also refreshes the commands.
void TFormGridMemo::notifyBeforeChange() {
    if (m_setup.changed)
        m_setup.changed();
}

void TFormGridMemo::notifyChanged() {
    updateActions();
    if (m_setup.changed)
        m_setup.changed();
}

void TFormGridMemo::layoutColumns() {
    // resizeSection emits sectionResized and can resize the viewport, which would call back in
    // here; the guard stops that loop and also keeps those resizes from counting as a user drag.
    if (m_layingOut)
        return;
    const QScopedValueRollback guard(m_layingOut, true);
    QHeaderView* header = m_view->horizontalHeader();
    if (m_userResized) {
        QList<int> widths;
        for (int column = 1; column <= m_rows->valueColumns(); ++column)
            widths.append(header->sectionSize(column));
        // An empty result from gridMemoShares keeps the previous shares.
        if (const QList<int> shares = gridMemoShares(widths); !shares.isEmpty())
            m_shares = shares;
        m_userResized = false;
    }
    const QList<int> widths = gridMemoColumnWidths(m_shares, m_view->viewport()->width(),
                                                   kGridMemoPositionWidth, m_rows->rowCount());
    // The position column always has kGridMemoPositionWidth; the value columns share what remains
    // by their shares.
    header->resizeSection(0, kGridMemoPositionWidth);
    for (int column = 0; column < widths.size(); ++column)
        header->resizeSection(column + 1, widths.at(column));
}

void TFormGridMemo::saveWidths() {
    if (!m_setup.widthsSlot)
        return;
    // A drag whose mouse release never arrived still counts, so its widths are saved.
    if (m_userResizing) {
        m_userResizing = false;
        m_userResized = true;
    }
    layoutColumns(); // takes up widths the user dragged
    writeGridMemoShares(optionsRecord().bytes(*m_setup.widthsSlot), m_shares);
}

// -1 for an inactive set and -2 for an insert, since a new record is not the row the bookmark
// points at; loadList compares this with the last value it loaded.
qint64 TFormGridMemo::recordIdentity() const {
    switch (m_owner.state()) {
    case engine::DataSetState::Inactive:
        return -1;
    case engine::DataSetState::Insert:
        return -2; // a new record, not the row the data set stands on
    default:
        return m_owner.bookmark();
    }
}

QString TFormGridMemo::currentValue() const {
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? m_rows->value(current.row(), current.column()) : QString();
}

void TFormGridMemo::loadList() {
    const qint64 identity = recordIdentity();
    const bool same = identity == m_lastLoaded;
    const QModelIndex kept = m_view->currentIndex();
    const int keptRow = kept.row();
    const int keptColumn = kept.column();
    m_lastLoaded = identity;
    // Typed text of an open cell is dropped; the rows are about to be replaced from the field.
    m_view->closeOpenEditor(false);
    if (!same) {
        // Another record hides the protected values again. Signals are blocked, so the command is
        // unchecked without toggleReveal, and the rows are hidden directly.
        const QSignalBlocker blocker(m_reveal);
        m_reveal->setChecked(false);
        m_rows->setRevealed(false);
    }
    // An empty list when the owner is closed or lacks the field.
    const QString stored = m_owner.isOpen() && m_owner.hasField(m_setup.fieldName)
                               ? m_owner.value(m_setup.fieldName).toString()
                               : QString();
    m_rows->load(siteEntries(stored, m_setup.columns));
    const int count = m_rows->rowCount();
    if (count > 0) {
        // The same record keeps the current cell, with the row clamped to the new count (kept row
        // 7 of now 5 rows gives row 4); another record starts at row 0, column 1.
        const int row = same ? std::clamp(keptRow, 0, count - 1) : 0;
        const int column = same && keptColumn >= 0 ? keptColumn : 1;
        m_view->setCurrentIndex(m_rows->index(row, column));
    }
    updateActions();
}

Result<void> TFormGridMemo::saveList() {
    // Nothing is written while the record is only browsed; an open cell is committed before the
    // text is built.
    if (!editing())
        return {};
    m_view->closeOpenEditor(true);
    const QString text = siteListText(m_rows->entries());
    // Writing the same text would only mark the record as changed.
    if (m_owner.value(m_setup.fieldName).toString() == text)
        return {};
    return m_owner.setValue(m_setup.fieldName, text);
}

void TFormGridMemo::refreshList() {
    if (m_setup.font.resolveMask() != 0)
        setFont(m_setup.font);
    m_view->horizontalHeader()->setVisible(m_setup.showTitles);
    applyLook();
    loadList();
    const int count = m_rows->rowCount();
    // The count shows as a tooltip only while browsing with at least two rows.
    setToolTip(!editing() && count >= 2 ? QStringLiteral("%1 records").arg(count) : QString());
}

void TFormGridMemo::advanceAfterEnter(const QModelIndex& from) {
    if (!editing() || !from.isValid())
        return;
    // Enter moves one column right; from the last value column it goes to column 1 of the next
    // row. On the last row it first appends an empty row, with the change notice before it. For
    // example, with 5 columns, Enter at (0,5) in a one-row list appends row 1 and opens (1,1).
    if (from.column() < m_rows->valueColumns()) {
        goToCell(from.row(), from.column() + 1);
    } else {
        if (from.row() + 1 >= m_rows->rowCount()) {
            notifyBeforeChange();
            m_rows->appendRow();
        }
        goToCell(from.row() + 1, 1);
    }
    // Opens whatever cell the guarded move ended on.
    m_view->edit(m_view->currentIndex());
}

void TFormGridMemo::copyFromEditor(GridMemoEditor& editor, bool cut) {
    // Only the selection is copied; with nothing selected, neither copy nor cut does anything.
    const QString selected = editor.selectedText();
    if (selected.isEmpty())
        return;
    copyText(selected, isProtected(editor.column()));
    if (cut)
        editor.del();
}

void TFormGridMemo::pasteIntoEditor(GridMemoEditor& editor) {
    // The clipboard text is reduced to one line before it replaces the editor's selection.
    const QString text = oneLineSiteValue(Service<ClipboardAccess>::get().text());
    if (!text.isEmpty())
        editor.insert(text);
}

// --- commands ---------------------------------------------------------------------------------

void TFormGridMemo::addLine() {
    // Ignored while a cell is open, so Insert in an editor adds no row.
    if (!editing() || m_view->openEditor())
        return;
    notifyBeforeChange();
    const int row = m_rows->appendRow();
    goToCell(row, 1);
    m_view->edit(m_view->currentIndex());
}

void TFormGridMemo::deleteLine() {
    if (!editing())
        return;
    // The confirmation is a window of our own and must not count as leaving the list.
    const Busy busy(*this);
    m_view->closeOpenEditor(true);
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    QStringList shown;
    // The confirmation shows only unprotected values, joined by spaces, so no password appears in
    // it.
    for (int column = 1; column <= m_rows->valueColumns(); ++column) {
        if (!isProtected(column))
            shown.append(m_rows->value(row, column));
    }
    const OptionsRecord& options = optionsRecord();
    // Asks when either option is on; refusing keeps the row.
    const bool ask = options.get(opt::fVerRegBorrar) || options.get(opt::fConfirmarBorrar);
    if (ask && !Confirmar_Borrar_Registro(shown.join(QLatin1Char(' ')).trimmed()))
        return;
    if (!m_rows->removeRowAt(row))
        return;
    const int count = m_rows->rowCount();
    // The same column of the row now at that place, or of the new last row.
    if (count > 0)
        m_view->setCurrentIndex(m_rows->index(std::min(row, count - 1), current.column()));
}

void TFormGridMemo::moveUp() {
    if (!editing())
        return;
    m_view->closeOpenEditor(true);
    const QModelIndex current = m_view->currentIndex();
    // Swaps the previous row with the current one; when swapWithNext reports failure (as on row 0)
    // nothing moves. Otherwise the current cell follows the moved row.
    if (!current.isValid() || !m_rows->swapWithNext(current.row() - 1))
        return;
    m_view->setCurrentIndex(m_rows->index(current.row() - 1, current.column()));
}

void TFormGridMemo::moveDown() {
    if (!editing())
        return;
    m_view->closeOpenEditor(true);
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || !m_rows->swapWithNext(current.row()))
        return;
    m_view->setCurrentIndex(m_rows->index(current.row() + 1, current.column()));
}

void TFormGridMemo::copyValue() {
    // With a cell open, only its selection is copied, not the stored value.
    if (GridMemoEditor* editor = m_view->openEditor()) {
        copyFromEditor(*editor, false);
        return;
    }
    const QModelIndex current = m_view->currentIndex();
    const QString value = currentValue();
    if (value.isEmpty())
        return;
    // A protected value needs the access check before it can be copied.
    if (isProtected(current.column()) && !accessAllowed())
        return;
    copyText(value, isProtected(current.column()));
}

void TFormGridMemo::pasteValue() {
    if (!editing())
        return;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || current.column() < 1)
        return;
    const QString text = oneLineSiteValue(Service<ClipboardAccess>::get().text());
    if (text.isEmpty())
        return;
    if (isProtected(current.column()) && !accessAllowed())
        return;
    // An open cell is committed before the pasted value replaces the whole cell. An editor that
    // was open is reopened afterwards, showing the new value.
    const bool reopen = m_view->closeOpenEditor(true);
    notifyBeforeChange();
    m_rows->setData(current, text);
    if (reopen)
        m_view->edit(current);
}

void TFormGridMemo::restoreColumns() {
    // Also drops any pending drag, so the defaults are not overwritten by dragged widths; they are
    // stored only when saveWidths runs.
    m_shares = m_setup.defaultShares;
    m_userResized = false;
    m_userResizing = false;
    layoutColumns();
}

void TFormGridMemo::viewField() {
    const QModelIndex current = m_view->currentIndex();
    const QString value = currentValue();
    if (value.isEmpty())
        return;
    if (isProtected(current.column()) && !accessAllowed())
        return;
    QString first = m_rows->value(current.row(), 1);
    // A first value shorter than 25 characters is padded with spaces to 30 ("Bank" gains 26
    // spaces); values of 25 to 29 characters are left as they are.
    if (first.size() < 25)
        first = first.leftJustified(30);
    const QString text = QStringLiteral("%1:\r\r%2\r\r\r%3:\r\r%4")
                             .arg(m_rows->title(1), first, m_rows->title(current.column()), value);
    // The message window must not count as leaving the list.
    const Busy busy(*this);
    Mostrar_Aviso(QStringLiteral("Content of current field"), text, MessageKind::Information, 3);
}

void TFormGridMemo::toggleReveal(bool on) {
    // A refused check unchecks the command with signals blocked, so this handler does not run
    // again and the rows stay masked.
    if (on && !accessAllowed()) {
        const QSignalBlocker blocker(m_reveal);
        m_reveal->setChecked(false);
        return;
    }
    m_rows->setRevealed(on);
}

void TFormGridMemo::generateValue() {
    if (!editing())
        return;
    const QModelIndex current = m_view->currentIndex();
    // Only in the setup's password columns, and protected ones need the access check.
    if (!current.isValid() || !m_setup.passwordColumns.contains(current.column()))
        return;
    if (isProtected(current.column()) && !accessAllowed())
        return;
    m_view->closeOpenEditor(true);
    // The generator runs under Busy. A cancelled or empty result leaves the cell untouched; only a
    // real value triggers the change notice and is stored.
    std::optional<QString> generated;
    {
        const Busy busy(*this);
        if (generatePassword)
            generated = generatePassword(window());
    }
    if (!generated || generated->isEmpty())
        return;
    notifyBeforeChange();
    m_rows->setData(current, *generated);
}

// Works while browsing too. The open cell is committed first so that the address used is the one
// stored, and the document is opened under Busy.
void TFormGridMemo::openAddress() {
    const int address = m_setup.addressColumn;
    if (address < 1)
        return;
    m_view->closeOpenEditor(true);
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    const QString target = m_rows->value(current.row(), address).trimmed();
    if (target.isEmpty())
        return;
    const Busy busy(*this);
    Abrir_Documento(target);
}

} // namespace tovik
