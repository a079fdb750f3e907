#pragma once

#include "options/window_positions.h"
#include "util/service.h"

#include <memory>

class QEvent;
class QWidget;

namespace tovik {

// Puts a window's texts into the user's language. The program installs one once the
// translation table is read; without it, windows keep the texts they were built with.
class WindowTranslator {
public:
    virtual ~WindowTranslator() = default;
    virtual void translate(QWidget& window) = 0;
    static WindowTranslator& fallback();
};

// What every window of the program shares, whatever its Qt class: derive from the Qt class
// first and from tFormBase second, handing it the window itself.
//
// Before its first show the window is fitted to its monitor and translated (once); at every
// show it takes the user's fonts and look and, where the rules allow, the position it had when
// it last closed; when it closes or its own code hides it, its position is saved. A window that
// is modal, has no parent and opens while the rest of the program is out of sight (in the tray
// or minimised) is brought to the front, so that it is never lost behind other programs.
class tFormBase {
public:
    // The window is the object itself: `tFormBase(this)` in its constructor.
    explicit tFormBase(QWidget* window);
    virtual ~tFormBase();
    tFormBase(const tFormBase&) = delete;
    tFormBase& operator=(const tFormBase&) = delete;

    bool fIgnorarIdioma = false; // keep the texts the window was built with
    bool fSinPosicion = false;   // never save or restore this window's position
    bool fFuentesAntes = true;   // the look before (true) or after the window's own show work
    // Tied to the option that restores window positions: the position is saved even while the
    // option is off, and restored only while it is on.
    bool linkedToPositionOption = true;

    bool fTraducido() const { return m_translated; }
    bool fPresentada() const { return m_presented; }

    // Fonts and list settings of the options on every control, then the look (Aplicar_Skin).
    // Run again by the main window when the options change.
    virtual void Aplicar_Apariencia();
    virtual void Aplicar_Skin();

    // What the position rules know of this window now.
    WindowPositionTraits positionTraits() const;

protected:
    // Runs once, before the first show, after the window was fitted and translated.
    virtual void firstShow() {}
    // Runs when the window closes, or its own code hides it (OK, Cancel).
    virtual void closing() {}

    QWidget& window() const { return m_window; }

private:
    class EventWatcher;
    friend class EventWatcher;

    // True when the event was handled whole here (the window's own handling included).
    bool beforeShow(QEvent* event);
    void afterHide();
    void fitToScreen();
    void translateOnce();
    void restoreSavedPosition();
    void saveCurrentPosition();
    bool programOutOfSight() const;

    QWidget& m_window;
    std::unique_ptr<EventWatcher> m_watcher;
    bool m_translated = false;
    bool m_presented = false;
};

// The process-wide switch that allows windows to save their positions at all.
bool windowPositionsSaved();
void setWindowPositionsSaved(bool saved);

} // namespace tovik
