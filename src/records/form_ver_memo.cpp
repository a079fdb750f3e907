/*
 * The memo viewer: a modal window, 60 % by 90 % of the monitor, that shows one memo field of a
 * record together with the record's name, and offers find and find again. It is editable only when
 * the data set is being edited and the memo control it was opened for is writable; it then starts
 * from the control's unsaved text and caret. Otherwise it shows the field's stored value. Every
 * way of closing goes through done, which writes changed text back into the control once, as one
 * undoable edit, and carries the caret back. While the viewer exists, the common memo menu's
 * maximise command reads "Restore" and closes it.
 */
#include "records/form_ver_memo.h"

#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "engine/data_set.h"
#include "options/options_store.h"
#include "options/translation.h"
#include "records/record_viewers.h"
#include "records/search_messages.h"
#include "shell/control_helpers.h"
#include "shell/dialog_look.h"
#include "shell/form_comun.h"
#include "util/help.h"
#include "util/message_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace tovik {

namespace {

constexpr int kHelpContext = 2494;
// Share of the monitor's available area the viewer takes, in percent, rounded to the nearest pixel
// in monitorShare.
constexpr int kWidthPercent = 60;
constexpr int kHeightPercent = 90;

// The text and caret of the control the viewer was opened for (a plain or rich memo).
QString controlText(const QWidget* control) {
    // QPlainTextEdit and QTextEdit are separate classes, so both casts are tried; any other
    // control gives empty text.
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(control))
        return rich->toPlainText();
    return {};
}

// Any other kind of control gives a null cursor, which callers test with isNull before using it.
QTextCursor controlCursor(QWidget* control) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        return plain->textCursor();
    if (auto* rich = qobject_cast<QTextEdit*>(control))
        return rich->textCursor();
    return {};
}

void setControlCursor(QWidget* control, const QTextCursor& cursor) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setTextCursor(cursor);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setTextCursor(cursor);
}

// Replaces the control's text as one edit of its own, so that the user can still undo it there.
void replaceControlText(QWidget* control, const QString& text) {
    // A control that is not a memo has no cursor, and its text is left as it is.
    QTextCursor cursor = controlCursor(control);
    if (cursor.isNull())
        return;
    // The edit block makes select-all plus insert a single undo step in the control.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
}

// A control of an unknown kind counts as read-only, so the viewer then opens read-only.
bool controlReadOnly(const QWidget* control) {
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(control))
        return rich->isReadOnly();
    return true;
}

// With no screen at all, it falls back to 800 x 600 at the origin. Example: an available area of
// 1920 x 1040 at (0,0) gives width (1920*60+50)/100 = 1152 and height (1040*90+50)/100 = 936,
// placed at x = 384, y = 52.
QRect monitorShare(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {0, 0, 800, 600};
    const QRect monitor = screen->availableGeometry();
    const int width = (monitor.width() * kWidthPercent + 50) / 100;
    const int height = (monitor.height() * kHeightPercent + 50) / 100;
    return {monitor.x() + (monitor.width() - width) / 2,
            monitor.y() + (monitor.height() - height) / 2, width, height};
}

// The small find dialog: the text, match case and whole words.
class FindDialog final : public QDialog {
public:
    // Prefilled from the last request, so the previous text, case and whole-word choices come
    // back. Find stays disabled while the text box is empty.
    FindDialog(QWidget* parent, const MemoFindRequest& last)
        : QDialog(parent) {
        setObjectName(QStringLiteral("FindDialog"));
        setWindowTitle(QStringLiteral("Find"));
        m_text = new QLineEdit(last.text, this);
        m_text->setObjectName(QStringLiteral("FindText"));
        m_text->selectAll();
        m_matchCase = new QCheckBox(QStringLiteral("Match &case"), this);
        m_matchCase->setObjectName(QStringLiteral("chbMatchCase"));
        m_matchCase->setChecked(last.options.matchCase);
        m_wholeWord = new QCheckBox(QStringLiteral("&Whole words only"), this);
        m_wholeWord->setObjectName(QStringLiteral("chbWholeWord"));
        m_wholeWord->setChecked(last.options.wholeWord);
        auto* buttons = new QDialogButtonBox(this);
        QPushButton* find =
            buttons->addButton(QStringLiteral("&Find"), QDialogButtonBox::AcceptRole);
        find->setObjectName(QStringLiteral("BtnFind"));
        find->setDefault(true);
        QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
        cancel->setObjectName(QStringLiteral("BtnCancel"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(m_text, &QLineEdit::textChanged, find,
                [find](const QString& text) { find->setEnabled(!text.isEmpty()); });
        find->setEnabled(!last.text.isEmpty());
        auto* form = new QFormLayout;
        auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
        label->setBuddy(m_text);
        form->addRow(label, m_text);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(m_matchCase);
        layout->addWidget(m_wholeWord);
        layout->addWidget(buttons);
        setMinimumWidth(360);
    }

    MemoFindRequest request() const {
        return {m_text->text(), {m_matchCase->isChecked(), m_wholeWord->isChecked()}};
    }

private:
    QLineEdit* m_text = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWord = nullptr;
};

// Cancel or an empty text both give no request, so the caller does not search.
std::optional<MemoFindRequest> askWithDialog(QWidget* parent, const MemoFindRequest& last) {
    FindDialog dialog(parent, last);
    if (dialog.exec() != QDialog::Accepted || dialog.request().text.isEmpty())
        return std::nullopt;
    return dialog.request();
}

} // namespace

// askFindText starts as the real dialog and can be replaced. The order matters: m_editable must be
// set before buildWindow makes the editor read-only or not, and loadText and applyLook need the
// widgets that buildWindow creates.
TFormVerMemo::TFormVerMemo(const MemoBinding& binding, QWidget* parent)
    : QDialog(parent)
    , tFormBase(this)
    , askFindText(askWithDialog)
    , m_binding(binding) {
    setObjectName(QStringLiteral("FormVerMemo"));
    setProperty(kHelpContextProperty, kHelpContext);
    setProperty(kDynamicTextProperty, true); // the caption names the field and the table
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    fSinPosicion = true; // always 60 % x 90 % of the monitor, centred
    // With no data set the viewer counts as browsing, so it is read-only whatever the control
    // allows.
    const bool browsing =
        !binding.dataSet || binding.dataSet->state() == engine::DataSetState::Browse;
    m_editable = !browsing && !controlReadOnly(binding.control);
    buildWindow();
    loadText();
    applyLook();
    setGeometry(monitorShare(*this));
    // While open, the memo menu's maximise command reads "Restore" and closes the viewer.
    if (TFormComun* comun = TFormComun::current())
        m_maximizeCommand = comun->action(QStringLiteral("MemoMaximize"));
    // The old caption is kept for the destructor. The handler accepts only while the viewer is
    // visible, and the connection ends with the viewer because it is the context object.
    if (m_maximizeCommand) {
        m_maximizeCaption = m_maximizeCommand->text();
        m_maximizeCommand->setText(QStringLiteral("&Restore"));
        connect(m_maximizeCommand, &QAction::triggered, this, [this] {
            if (isVisible())
                accept();
        });
    }
    // Only from here on does the textChanged handler mark the text as changed, so the text set
    // while loading does not count as an edit.
    m_loading = false;
}

// Puts back the memo menu caption that the constructor replaced with "Restore".
TFormVerMemo::~TFormVerMemo() {
    if (m_maximizeCommand)
        m_maximizeCommand->setText(m_maximizeCaption);
}

void TFormVerMemo::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tbPrincipal = new QToolBar(this);
    tbPrincipal->setObjectName(QStringLiteral("tbPrincipal"));
    tbPrincipal->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tbPrincipal->setIconSize(QSize(20, 20));
    layout->addWidget(tbPrincipal);
    QAction* find = addCommand("AccBuscar", QStringLiteral("&Find"),
                               QStringLiteral("Find text|Find a line with a given text"),
                               QKeySequence::Find, QStringLiteral("edit-find"));
    connect(find, &QAction::triggered, this, &TFormVerMemo::openFind);
    QAction* again = addCommand("AccRepBuscar", QStringLiteral("Find &again"),
                                QStringLiteral("Repeat search|Repeat the last search"),
                                QKeySequence(Qt::Key_F3), QStringLiteral("edit-find-next"));
    connect(again, &QAction::triggered, this, &TFormVerMemo::repeatFind);
    QAction* print = addCommand("AccImprimir", QStringLiteral("&Print"), QStringLiteral("Print"),
                                QKeySequence::Print, QStringLiteral("document-print"));
    print->setEnabled(false); // printing comes with the report preview
    tbPrincipal->addSeparator();
    QAction* close =
        addCommand("AccCerrar", QStringLiteral("&Close"), QStringLiteral("Close|Close the window"),
                   {}, QStringLiteral("window-close"));
    connect(close, &QAction::triggered, this, &QDialog::accept);
    nameToolBarButtons(tbPrincipal);

    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("PanelMemo"));
    inner->setAutoFillBackground(true);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(6, 6, 6, 6);
    edDescripcion = new QLineEdit(inner);
    edDescripcion->setObjectName(QStringLiteral("edDescripcion"));
    edDescripcion->setReadOnly(true);
    edDescripcion->setFocusPolicy(Qt::NoFocus);
    edDescripcion->setAccessibleName(QStringLiteral("Record"));
    innerLayout->addWidget(edDescripcion);
    DbMemo = new QPlainTextEdit(inner);
    DbMemo->setObjectName(QStringLiteral("DbMemo"));
    DbMemo->setAccessibleName(QStringLiteral("Field text"));
    DbMemo->setReadOnly(!m_editable);
    DbMemo->viewport()->setCursor(m_editable ? Qt::IBeamCursor : Qt::ArrowCursor);
    // Key presses go to the editor itself and double clicks to its viewport, so both objects are
    // filtered.
    DbMemo->installEventFilter(this);
    DbMemo->viewport()->installEventFilter(this);
    DbMemo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DbMemo, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Without an installed MemoMenu service, right-clicking does nothing.
        if (!Service<MemoMenu>::installed())
            return;
        Service<MemoMenu>::get().popup({DbMemo, nullptr, m_binding.fieldName, m_binding.function},
                                       DbMemo->viewport()->mapToGlobal(at));
    });
    connect(DbMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading)
            m_changed = true;
    });
    innerLayout->addWidget(DbMemo, 1);
    layout->addWidget(inner, 1);
}

QAction* TFormVerMemo::addCommand(const char* name, const QString& caption, const QString& hint,
                                  const QKeySequence& shortcut, const QString& icon) {
    auto* command = new QAction(caption, this);
    command->setObjectName(QString::fromLatin1(name));
    // The hint is split at its first bar. "Find text|Find a line with a given text" gives the
    // tooltip "Find text" and the status tip after the bar. A hint with no bar, such as "Print",
    // is used for both.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    command->setToolTip(bar < 0 ? hint : hint.left(bar));
    command->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
    command->setShortcut(shortcut);
    command->setShortcutContext(Qt::WindowShortcut);
    // The close command falls back to the dialog close pixmap, and every other command to the file
    // icon.
    command->setIcon(viewerIcon(icon, icon == QLatin1String("window-close")
                                          ? QStyle::SP_DialogCloseButton
                                          : QStyle::SP_FileIcon));
    tbPrincipal->addAction(command);
    return command;
}

void TFormVerMemo::loadText() {
    const engine::DataSet* dataSet = m_binding.dataSet;
    const int function = m_binding.function;
    // With no record function the caption has no table name.
    const QString pluralName = function == FunctionNone ? QString() : functionName(function, true);
    // A non-empty display label from the data set's own field wins over the general field label.
    QString label = fieldLabel(m_binding.fieldName);
    if (dataSet) {
        if (const engine::Field* info = dataSet->field(m_binding.fieldName);
            info && !info->displayLabel.isEmpty())
            label = info->displayLabel;
    }
    setWindowTitle(memoViewerCaption(m_editable, label, pluralName));
    const QString nameField = TFormModuloDatos::Campo_Nombre(function);
    if (dataSet && dataSet->hasField(nameField))
        edDescripcion->setText(dataSet->value(nameField).toString());
    // When editable, the text comes from the control, not from the field. The caret is clamped to
    // the text length, so a position beyond the end lands at the end.
    if (m_editable) {
        // Changes the control holds but has not written to the field yet carry over.
        DbMemo->setPlainText(controlText(m_binding.control));
        QTextCursor caret = DbMemo->textCursor();
        const QTextCursor source = controlCursor(m_binding.control);
        caret.setPosition(std::min(source.isNull() ? 0 : source.position(),
                                   static_cast<int>(DbMemo->toPlainText().size())));
        DbMemo->setTextCursor(caret);
        return;
    }
    // When read-only, the stored field value is shown, or the control's text if there is no data
    // set or no such field.
    const QString stored = dataSet && dataSet->hasField(m_binding.fieldName)
                               ? dataSet->value(m_binding.fieldName).toString()
                               : controlText(m_binding.control);
    DbMemo->setPlainText(stored);
}

// Copies the control's text colour onto the editor and its base colour onto the panel around it,
// so the viewer looks like the memo it enlarges. The record line uses the info colour and font
// from the options.
void TFormVerMemo::applyLook() {
    const OptionsRecord& options = optionsRecord();
    QPalette info = edDescripcion->palette();
    info.setColor(QPalette::Base, qColor(options.get(opt::cControlesInfo)));
    edDescripcion->setPalette(info);
    edDescripcion->setFont(qtFont(options.get(opt::rFontInfo), edDescripcion->font()));
    QPalette memo = DbMemo->palette();
    if (m_binding.control) {
        const QPalette& source = m_binding.control->palette();
        memo.setColor(QPalette::Text, source.color(QPalette::Text));
        if (auto* inner = findChild<QWidget*>(QStringLiteral("PanelMemo"))) {
            QPalette panel = inner->palette();
            panel.setColor(QPalette::Window, source.color(QPalette::Base));
            inner->setPalette(panel);
        }
    }
    DbMemo->setPalette(memo);
    DbMemo->setFont(qtFont(options.get(opt::rFontEdicionMemo), DbMemo->font()));
}

// The base look is applied first, so the viewer's own colours and fonts end up on top of it.
void TFormVerMemo::Aplicar_Apariencia() {
    tFormBase::Aplicar_Apariencia();
    applyLook();
}

bool TFormVerMemo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == DbMemo) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Alt+Enter closes the viewer like the close command; a plain Enter still reaches the
        // editor.
        if (enter && key->modifiers().testFlag(Qt::AltModifier)) {
            accept();
            return true;
        }
    }
    // The viewer opens only from a double click that maximises memos or from the maximise
    // command, so a double click in it always restores the memo.
    if (event->type() == QEvent::MouseButtonDblClick && watched == DbMemo->viewport()) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// --- Search -------------------------------------------------------------------------------------

void TFormVerMemo::openFind() {
    // The last request prefills the dialog; a cancelled dialog leaves the previous search as it
    // was.
    const std::optional<MemoFindRequest> request = askFindText(this, m_lastFind);
    if (request)
        findFirst(*request);
}

// Find again before any search behaves like Find and asks for the text.
void TFormVerMemo::repeatFind() {
    if (!m_searched) {
        openFind();
        return;
    }
    findAgain();
}

// An empty text is stored but clears m_searched, so find again then opens the dialog. A search
// always starts at the top of the text.
bool TFormVerMemo::findFirst(const MemoFindRequest& request) {
    m_lastFind = request;
    m_searched = !request.text.isEmpty();
    return m_searched && findFrom(0, false);
}

bool TFormVerMemo::findAgain() {
    if (!m_searched)
        return false;
    const QTextCursor caret = DbMemo->textCursor();
    // Starting one past the start of the selection skips the current match. A match selected at
    // 10..14 makes the next search start at 11; with no selection, the search starts at the caret.
    const qsizetype from = caret.hasSelection() ? caret.selectionStart() + 1 : caret.position();
    return findFrom(from, true);
}

bool TFormVerMemo::findFrom(qsizetype from, bool again) {
    const qsizetype at =
        findInMemo(DbMemo->toPlainText(), m_lastFind.text, from, m_lastFind.options);
    // A negative position means no match. The again flag lets the message tell a first search from
    // a repeated one.
    if (at < 0) {
        Mostrar_Aviso(QString(), textNotFoundMessage(m_lastFind.text, QString(), again),
                      MessageKind::Warning);
        return false;
    }
    // The match is selected from its start to start plus the text length, and focus returns to the
    // editor so the selection is visible.
    QTextCursor found = DbMemo->textCursor();
    found.setPosition(static_cast<int>(at));
    found.setPosition(static_cast<int>(at + m_lastFind.text.size()), QTextCursor::KeepAnchor);
    DbMemo->setTextCursor(found);
    DbMemo->setFocus();
    return true;
}

// --- Closing ------------------------------------------------------------------------------------

void TFormVerMemo::done(int result) {
    // The text goes back to the control before the dialog closes, whether the viewer was accepted
    // or rejected.
    handBackText();
    QDialog::done(result);
}

void TFormVerMemo::handBackText() {
    // m_handedBack makes the hand-back happen only once, even if done runs more than once.
    if (m_handedBack)
        return;
    m_handedBack = true;
    QWidget* control = m_binding.control;
    if (!control || !m_editable)
        return;
    // Unchanged text is not written back, so the control's undo history stays as it was. The caret
    // is still carried back.
    if (m_changed)
        replaceControlText(control, DbMemo->toPlainText());
    QTextCursor caret = controlCursor(control);
    if (caret.isNull())
        return;
    // The caret is clamped to the control's text length, which may differ from the viewer's if
    // nothing was written back.
    caret.setPosition(
        std::min(DbMemo->textCursor().position(), static_cast<int>(controlText(control).size())));
    setControlCursor(control, caret);
}

void Ver_Memo(const MemoBinding& binding) {
    // Without a control there is nothing to enlarge, and no viewer opens. Otherwise the viewer is
    // modal and parented to the control's top window.
    if (!binding.control)
        return;
    TFormVerMemo viewer(binding, binding.control->window());
    viewer.exec();
}

} // namespace tovik
