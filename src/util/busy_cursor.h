#pragma once

#include "util/system_services.h"

// The busy-cursor stack: up to 20 saved cursors over the CursorDisplay service. Every
// Cursor_Ocupado is paired with a Cursor_Anterior on all paths; BusyCursor does the pairing.
// User-interface thread only.
namespace tovik {

inline constexpr int kMaxSavedCursors = 20;

// Saves the cursor showing now and shows the given one; with 20 saved it does nothing.
void Cursor_Ocupado(CursorShape shape = CursorShape::Busy);
// Shows the last saved cursor and drops it; with none saved, shows the default cursor.
void Cursor_Anterior();
// Shows the given cursor and forgets every saved one.
void Cursor_Reiniciar(CursorShape shape = CursorShape::Default);

int savedCursorCount();

class [[nodiscard]] BusyCursor {
public:
    explicit BusyCursor(CursorShape shape = CursorShape::Busy) { Cursor_Ocupado(shape); }
    ~BusyCursor() { Cursor_Anterior(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace tovik
