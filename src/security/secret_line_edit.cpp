#include "security/secret_line_edit.h"

#include "util/clipboard.h"

namespace tovik {

void releaseSelectionOf(const QLineEdit& edit) {
    ClipboardAccess& clipboard = Service<ClipboardAccess>::get();
    if (!clipboard.ownsSelection())
        return;
    const QString selected = edit.selectedText();
    // Only what this edit put there: a selection the user made elsewhere in the program stays.
    if (!selected.isEmpty() && clipboard.selectionText() == selected)
        clipboard.clearSelection();
}

SecretLineEdit::SecretLineEdit(QWidget* parent)
    : QLineEdit(parent) {
    // Dragging the text out would hand it to whatever program it is dropped on.
    setDragEnabled(false);
}

void SecretLineEdit::keyPressEvent(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    releaseSelection();
}

void SecretLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    releaseSelection();
}

void SecretLineEdit::focusOutEvent(QFocusEvent* event) {
    releaseSelection();
    QLineEdit::focusOutEvent(event);
}

void SecretLineEdit::releaseSelection() const {
    if (m_keepsOffSelection)
        releaseSelectionOf(*this);
}

} // namespace tovik
