// The shared actions on a record's attachments: the memo menu and the picture.
#include "data/field_store.h"
#include "data/modulo_datos.h"
#include "engine/data_set.h"
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "shell/active_module.h"
#include "shell/form_comun.h"
#include "shell/form_mdi.h"
#include "shell/memo_editing.h"
#include "shell/picture_storage.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <memory>

namespace tovik {

namespace {

// The table field that holds the picture bytes. An empty or null value counts as no picture in
// updatePictureMenu and exportPicture.
const QString kPictureField = QStringLiteral("Imagen");

// The names of the memo menu's items, in the order they appear.
constexpr const char* kMemoMaximize = "MemoMaximize";
constexpr const char* kMemoUndo = "MemoUndo";
constexpr const char* kMemoCut = "MemoCut";
constexpr const char* kMemoCopy = "MemoCopy";
constexpr const char* kMemoPaste = "MemoPaste";
constexpr const char* kMemoDelete = "MemoDelete";
constexpr const char* kMemoSelectAll = "MemoSelectAll";

// What the memo menu needs to know about a control. The all-false default stands for a control
// that offers nothing but what needs no state.
struct MemoState {
    bool editable = false;
    bool canUndo = false;
    bool hasSelection = false;
};

// Undo and selection are read from the three edit types. Any other widget counts as read-only with
// no selection. Editable also needs an enabled control and a bound data set that is not in Browse
// state.
MemoState memoState(QWidget* control) {
    MemoState state;
    if (!control)
        return state;
    const MemoBinding binding = memoBindingOf(control);
    // A control with no bound data set is never treated as browsing, so its own read-only flag and
    // enabled state decide.
    const bool browsing =
        binding.dataSet && binding.dataSet->state() == engine::DataSetState::Browse;
    bool readOnly = false;
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        readOnly = line->isReadOnly();
        state.canUndo = line->isUndoAvailable();
        state.hasSelection = line->hasSelectedText();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        readOnly = plain->isReadOnly();
        state.canUndo = plain->document()->isUndoAvailable();
        state.hasSelection = plain->textCursor().hasSelection();
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        readOnly = rich->isReadOnly();
        state.canUndo = rich->document()->isUndoAvailable();
        state.hasSelection = rich->textCursor().hasSelection();
    } else {
        readOnly = true;
    }
    state.editable = !browsing && !readOnly && control->isEnabled();
    return state;
}

// The cursor is a copy, but it works on the control's shared document, so removing text through it
// changes the control.
void deleteInDocument(QTextCursor cursor, const QString& text) {
    // memoDeleteRange receives the cursor position, the selection start and the selection length;
    // a zero length result means there is nothing to delete.
    const TextRange range = memoDeleteRange(text, cursor.position(), cursor.selectionStart(),
                                            cursor.selectionEnd() - cursor.selectionStart());
    if (range.length == 0)
        return;
    cursor.setPosition(range.start);
    cursor.setPosition(range.start + range.length, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// Builds the filter from every format the image reader supports. For example, the formats png and
// jpg give "Images (*.png *.jpg)".
QString pictureFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' ')));
}

// The stored folder is used only when the fParamVentanas option is set and the folder still
// exists. Otherwise the program's folder is used.
QString pictureFolder() {
    const OptionsRecord& options = optionsRecord();
    const QString stored = options.get(opt::sDirImagenes);
    if (options.get(opt::fParamVentanas) && !stored.isEmpty() && QFileInfo(stored).isDir())
        return stored;
    return Directorio_Programa();
}

} // namespace

// --- Memo menu ----------------------------------------------------------------------------------

void TFormComun::createMemoMenu() {
    auto* memo = new QMenu(QStringLiteral("Memo"), this);
    // popup finds the menu again by this object name.
    memo->setObjectName(QStringLiteral("MenuMemo"));
    struct Item {
        const char* name;
        const char* text;
        QKeySequence keys;
    };
    // The order of this table is the order of the menu.
    const Item items[] = {{kMemoMaximize, "&Maximize", {}},
                          {kMemoUndo, "&Undo", QKeySequence::Undo},
                          {kMemoCut, "Cu&t", QKeySequence::Cut},
                          {kMemoCopy, "&Copy", QKeySequence::Copy},
                          {kMemoPaste, "&Paste", QKeySequence::Paste},
                          {kMemoDelete, "&Delete", {}},
                          {kMemoSelectAll, "Select &all", QKeySequence::SelectAll}};
    for (const Item& item : items) {
        QAction* created = createAction(item.name, QString::fromLatin1(item.text), item.keys);
        const QString name = created->objectName();
        // The object name is captured, so each item sends its own name to memoCommand, which
        // dispatches on it.
        connect(created, &QAction::triggered, this, [this, name] { memoCommand(name); });
        memo->addAction(created);
        // Separators after Maximize, Undo and Delete split the menu into four groups: maximize;
        // undo; cut, copy, paste and delete; select all.
        if (qstrcmp(item.name, kMemoMaximize) == 0 || qstrcmp(item.name, kMemoUndo) == 0 ||
            qstrcmp(item.name, kMemoDelete) == 0)
            memo->addSeparator();
    }
}

void TFormComun::popup(const MemoBinding& binding, const QPoint& globalPosition) {
    if (!binding.control)
        return;
    // The items are updated for this control first, which also makes it the target of the command
    // the user picks.
    updateMemoMenu(binding.control);
    menu(QStringLiteral("MenuMemo"))->popup(globalPosition);
}

void TFormComun::updateMemoMenu(QWidget* control) {
    // Without a control, the focused widget becomes the target. m_memoTarget is a QPointer, so a
    // control destroyed before a command reads as null.
    m_memoTarget = control ? control : QApplication::focusWidget();
    const MemoState state = memoState(m_memoTarget);
    // Paste is offered only when the clipboard holds non-empty text.
    const bool clipboardText = !QApplication::clipboard()->text().isEmpty();
    auto enable = [this](const char* name, bool on) {
        action(QString::fromLatin1(name))->setEnabled(on);
    };
    // The enlarged view exists once a memo viewer is installed.
    enable(kMemoMaximize, m_memoTarget && Service<MemoViewer>::installed());
    enable(kMemoUndo, state.editable && state.canUndo);
    enable(kMemoCut, state.editable && state.hasSelection);
    // Copy needs only a selection, so it works in read-only or browsing controls too.
    enable(kMemoCopy, state.hasSelection);
    enable(kMemoPaste, state.editable && clipboardText);
    // Delete needs no selection; with none, memoDeleteRange picks what to remove.
    enable(kMemoDelete, state.editable);
    enable(kMemoSelectAll, m_memoTarget != nullptr);
}

void TFormComun::memoCommand(const QString& name) {
    // When the target has gone, the command falls back to whatever has the focus now.
    QWidget* control = m_memoTarget ? m_memoTarget.data() : QApplication::focusWidget();
    if (!control)
        return;
    if (name == QLatin1String(kMemoMaximize)) {
        Memo_Doble_Click(control, true);
        return;
    }
    if (name == QLatin1String(kMemoDelete)) {
        deleteInMemo(control);
        return;
    }
    // The remaining commands call the control's slot of that name; all three edit types have them.
    // For a widget without such a slot, invokeMethod fails and nothing happens.
    const char* slot = nullptr;
    if (name == QLatin1String(kMemoUndo))
        slot = "undo";
    else if (name == QLatin1String(kMemoCut))
        slot = "cut";
    else if (name == QLatin1String(kMemoCopy))
        slot = "copy";
    else if (name == QLatin1String(kMemoPaste))
        slot = "paste";
    else if (name == QLatin1String(kMemoSelectAll))
        slot = "selectAll";
    if (slot)
        QMetaObject::invokeMethod(control, slot);
}

void TFormComun::deleteInMemo(QWidget* control) {
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        // QLineEdit gives a selection start and the selected text instead of a length. For
        // example, text "abc" with "b" selected gives start 1 and length 1.
        const int selected = static_cast<int>(line->selectedText().size());
        const TextRange range =
            memoDeleteRange(line->text(), line->cursorPosition(), line->selectionStart(), selected);
        if (range.length == 0)
            return;
        // del removes the selected text when there is one, so selecting the range first deletes
        // exactly that range.
        line->setSelection(range.start, range.length);
        line->del();
        return;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        deleteInDocument(plain->textCursor(), plain->toPlainText());
        return;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(control))
        deleteInDocument(rich->textCursor(), rich->toPlainText());
}

// --- Picture ------------------------------------------------------------------------------------

engine::DataSet* TFormComun::activeDataSet() const {
    // Only an active tFormMdi with an open, non-empty table counts. A null result disables the
    // picture actions and makes add, delete and export return false.
    const auto* module = qobject_cast<const tFormMdi*>(Modulo_Activo());
    if (!module || !module->Tabla || !module->Tabla->isOpen() || module->Tabla->isEmpty())
        return nullptr;
    return module->Tabla;
}

// Runs the data set's after-scroll handler so that whatever the module hangs on record changes
// sees the changed picture.
void TFormComun::afterAttachmentChange(engine::DataSet& dataSet) {
    if (dataSet.afterScroll)
        dataSet.afterScroll(dataSet);
}

void TFormComun::updatePictureMenu() {
    const engine::DataSet* dataSet = activeDataSet();
    const bool hasRecords = dataSet != nullptr;
    // For example, a record whose picture field holds an empty byte array has records but no
    // picture, so only View and New are enabled.
    const bool hasPicture = hasRecords && dataSet->hasField(kPictureField) &&
                            !dataSet->value(kPictureField).toByteArray().isEmpty();
    setActionEnabled(QStringLiteral("AccVerImagen"), hasRecords);
    // A new picture is offered only when the table has the field and it is empty; viewing needs
    // just a record.
    setActionEnabled(QStringLiteral("AccNuevaImagen"),
                     hasRecords && dataSet->hasField(kPictureField) && !hasPicture);
    setActionEnabled(QStringLiteral("AccEliminarImagen"), hasPicture);
    setActionEnabled(QStringLiteral("AccImprimirImagen"), hasPicture);
    setActionEnabled(QStringLiteral("ExportImageAction"), hasPicture);
}

bool TFormComun::addPictureFile(const QString& path) {
    engine::DataSet* dataSet = activeDataSet();
    const auto* module = qobject_cast<const tFormMdi*>(Modulo_Activo());
    if (!dataSet || !module)
        return false;
    // A file that cannot be read or converted is reported, and the record stays unchanged.
    const Result<QByteArray> bytes = pictureFileForStorage(path);
    if (!bytes) {
        reportFailure(bytes.failure(), QStringLiteral("Error reading a picture"));
        return false;
    }
    // The store goes through the module's function index, which tells storeFieldValue which table
    // the data set belongs to.
    const Result<void> changed = storeFieldValue(*dataSet, module->iFuncion, kPictureField, *bytes);
    if (!changed) {
        reportFailure(changed.failure(), QStringLiteral("The image could not be stored."));
        return false;
    }
    afterAttachmentChange(*dataSet);
    return true;
}

bool TFormComun::deletePicture() {
    engine::DataSet* dataSet = activeDataSet();
    const auto* module = qobject_cast<const tFormMdi*>(Modulo_Activo());
    if (!dataSet || !module)
        return false;
    // Declining the question returns false with nothing changed.
    if (!Pedir_Confirmacion(QString(),
                            QStringLiteral("Do you want to delete the image from current record?"),
                            true))
        return false;
    const Result<void> changed =
        storeFieldValue(*dataSet, module->iFuncion, kPictureField, QVariant());
    if (!changed) {
        reportFailure(changed.failure(), QStringLiteral("The image could not be deleted."));
        return false;
    }
    afterAttachmentChange(*dataSet);
    return true;
}

bool TFormComun::exportPicture(const QString& path) {
    const engine::DataSet* dataSet = activeDataSet();
    if (!dataSet || !dataSet->hasField(kPictureField))
        return false;
    const QByteArray bytes = dataSet->value(kPictureField).toByteArray();
    if (bytes.isEmpty())
        return false;
    if (auto saved = exportPictureBytes(bytes, path); !saved) {
        reportFailure(saved.failure());
        return false;
    }
    return true;
}

void TFormComun::chooseAndAddPicture() {
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(),
                                                      QStringLiteral("Select an image"),
                                                      pictureFolder(), pictureFilter());
    if (path.isEmpty())
        return;
    // The folder is remembered before the add, so it is kept even when adding fails.
    optionsRecord().set(opt::sDirImagenes, QFileInfo(path).absolutePath());
    addPictureFile(path);
}

void TFormComun::chooseAndExportPicture() {
    const QString path =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("Save the image"),
                                     pictureFolder(), QStringLiteral("JPEG images (*.jpg *.jpeg)"));
    if (!path.isEmpty())
        exportPicture(path);
}

} // namespace tovik
