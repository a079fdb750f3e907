/*
 * Keeps the saved shapes in one function-local static list over the installed CursorDisplay
 * service. Cursor_Ocupado pushes the current shape before showing a new one, Cursor_Anterior pops
 * and shows it, and Cursor_Reiniciar empties the list and shows the given shape.
 */
#include "util/busy_cursor.h"

#include <QList>

namespace tovik {

namespace {

QList<CursorShape>& savedCursors() {
    static QList<CursorShape> saved;
    return saved;
}

CursorDisplay& display() {
    return Service<CursorDisplay>::get();
}

} // namespace

void Cursor_Ocupado(CursorShape shape) {
    if (savedCursors().size() >= kMaxSavedCursors)
        return;
    savedCursors().append(display().current());
    display().show(shape);
}

void Cursor_Anterior() {
    if (savedCursors().isEmpty()) {
        display().show(CursorShape::Default);
        return;
    }
    display().show(savedCursors().takeLast());
}

void Cursor_Reiniciar(CursorShape shape) {
    savedCursors().clear();
    display().show(shape);
}

int savedCursorCount() {
    return static_cast<int>(savedCursors().size());
}

} // namespace tovik
