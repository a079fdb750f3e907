/*
 * Gives every program window the shared behaviour declared for tFormBase by watching the window's
 * own events through an EventWatcher installed at construction. A Show event runs beforeShow: on
 * the first show only, it fits the window to its screen, translates it and calls firstShow. On
 * every show it then applies the appearance, restores any saved position and may bring the window
 * to the front. A hide requested by the window's own code runs afterHide, which saves the position
 * and then calls closing. Two process-wide pieces also live here: the switch that allows positions
 * to be saved at all, and a do-nothing translator.
 */
#include "shell/form_base.h"

#include "grids/grid_look.h"
#include "grids/grid_view_base.h"
#include "options/appearance_settings.h"
#include "options/display_metrics.h"
#include "options/options_store.h"
#include "shell/dialog_look.h"
#include "shell/window_fit.h"
#include "util/help.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

namespace tovik {

namespace {

// Leaves every text as it was built; WindowTranslator::fallback hands out one shared instance of
// it.
class NoTranslation final : public WindowTranslator {
public:
    void translate(QWidget&) override {}
};

// A function-local static, so the switch starts on (true) and is ready on first use, whatever
// order the files are initialised in.
bool& positionsSaved() {
    static bool saved = true;
    return saved;
}

// These controls take the options' edit font instead of the window font in Aplicar_Apariencia.
// Spin boxes count through their common base class, and combo boxes count whether or not they are
// editable.
bool isEditControl(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QListView*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// Below this many rows the setting is left alone: short lists keep their designed height.
constexpr int kSmallestDropDownSetting = 7;

// The help page of a window that names none of its own.
constexpr int kDefaultHelpContext = 10;

} // namespace

WindowTranslator& WindowTranslator::fallback() {
    static NoTranslation none;
    return none;
}

bool windowPositionsSaved() {
    return positionsSaved();
}

void setWindowPositionsSaved(bool saved) {
    positionsSaved() = saved;
}

// Watches the window's own events for the base: it sees each one before the window does.
class tFormBase::EventWatcher final : public QObject {
public:
    explicit EventWatcher(tFormBase& base)
        : m_base(base) {}

    // Events of any other object pass untouched. A true result from the Show branch tells Qt that
    // the window's own handling already ran, so it is not run twice. Only hides that are not
    // spontaneous count, so a hide coming from the window system does not save the position or
    // call closing.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_base.m_window)
            return false;
        if (event->type() == QEvent::Show)
            return m_base.beforeShow(event);
        if (event->type() == QEvent::Hide && !event->spontaneous())
            m_base.afterHide();
        return false;
    }

private:
    tFormBase& m_base;
};

// The window must be the derived object itself and must outlive this base. The filter goes on
// before any show can happen. A help context of 0 is replaced by the default page, while any other
// value set earlier is kept.
tFormBase::tFormBase(QWidget* window)
    : m_window(*window)
    , m_watcher(std::make_unique<EventWatcher>(*this)) {
    m_window.installEventFilter(m_watcher.get());
    if (m_window.property(kHelpContextProperty).toInt() == 0)
        m_window.setProperty(kHelpContextProperty, kDefaultHelpContext);
}

tFormBase::~tFormBase() {
    // The filter is detached before the watcher is destroyed, so no event reaches a destroyed
    // object.
    m_window.removeEventFilter(m_watcher.get());
}

bool tFormBase::beforeShow(QEvent* event) {
    const bool bringToFront = programOutOfSight();
    if (!m_presented) {
        fitToScreen();
        translateOnce();
        firstShow();
    }
    bool handled = false;
    // With fFuentesAntes, the look is applied and false is returned, so Qt then delivers the event
    // to the window itself. Otherwise the window's own event() runs first here, and true stops Qt
    // delivering it again.
    if (fFuentesAntes) {
        Aplicar_Apariencia();
    } else {
        // The window's own show work first, then the look.
        static_cast<QObject&>(m_window).event(event);
        Aplicar_Apariencia();
        handled = true;
    }
    restoreSavedPosition();
    if (bringToFront) {
        // Deferred to the event loop so that raising and activating happen after the show has
        // finished, not in the middle of it.
        QTimer::singleShot(0, &m_window, [window = &m_window] {
            window->raise();
            window->activateWindow();
        });
    }
    // Set last, so fitting, translating and firstShow run on the first show only.
    m_presented = true;
    return handled;
}

void tFormBase::afterHide() {
    // Child widgets hidden along with their window have no position of their own to save.
    if (!m_window.isWindow())
        return;
    saveCurrentPosition();
    closing();
}

void tFormBase::fitToScreen() {
    if (!m_window.isWindow())
        return;
    // Falls back to the primary screen while the window is not yet on one; with no screen at all,
    // nothing is changed.
    const QScreen* screen =
        m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The main window is recognised by its object name in any letter case, and fitToMonitor is
    // told so.
    const bool mainWindow = m_window.objectName().toUpper() == QStringLiteral("FORMPRINCIPAL");
    const WindowFit fit =
        fitToMonitor(m_window.size(), screen->availableGeometry().size(), mainWindow);
    // A scale of 100 leaves the font alone. Example: a 9-point font with a scale of 80 becomes 7.2
    // points. A font sized in pixels reports a point size of -1, so it keeps its size, but it is
    // still set back on the window.
    if (fit.scalePercent != 100) {
        QFont font = m_window.font();
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * fit.scalePercent / 100.0);
        m_window.setFont(font);
    }
    if (fit.size != m_window.size())
        m_window.resize(fit.size);
}

void tFormBase::translateOnce() {
    // m_translated makes a repeat call do nothing; windows with fIgnorarIdioma are never handed to
    // the translator.
    if (m_translated || fIgnorarIdioma)
        return;
    Service<WindowTranslator>::get().translate(m_window);
    m_translated = true;
}

void tFormBase::Aplicar_Apariencia() {
    // Read fresh from the options and the active monitor on every call, so a rerun after the
    // options change picks up the new values.
    const AppearanceSettings look = appearanceFrom(optionsRecord(), activeMonitorMetrics());
    if (look.applyFonts) {
        m_window.setFont(qtFont(look.windowFont, m_window.font()));
        // Built with the window font just set as its base, then given only to the edit controls.
        const QFont editFont = qtFont(look.editFont, m_window.font());
        for (QWidget* child : m_window.findChildren<QWidget*>()) {
            if (!isEditControl(child))
                continue;
            child->setFont(editFont);
        }
    }
    // Lists only grow. Example: with a setting of 10, a combo showing 8 rows goes to 10 and one
    // showing 15 keeps 15; a setting of 7 or less changes nothing.
    if (look.dropDownRows > kSmallestDropDownSetting) {
        for (QComboBox* combo : m_window.findChildren<QComboBox*>()) {
            if (combo->maxVisibleItems() < look.dropDownRows)
                combo->setMaxVisibleItems(look.dropDownRows);
        }
    }
    // Grids: header and data fonts, the grid colour and the bold columns of the options.
    const grids::GridLook gridLook = grids::gridLookFrom(look, m_window.font());
    // The grid look is built from the window font as changed above, then applied to every grid
    // found anywhere under the window.
    for (grids::GridViewBase* view : m_window.findChildren<grids::GridViewBase*>())
        grids::applyGridLook(*view, gridLook);
    Aplicar_Skin();
}

void tFormBase::Aplicar_Skin() {
    // The look of the platform's style serves until skins exist.
}

WindowPositionTraits tFormBase::positionTraits() const {
    WindowPositionTraits traits;
    // Top level means a window with no parent widget, so a dialog owned by another window does not
    // count.
    traits.topLevel = m_window.isWindow() && !m_window.parentWidget();
    traits.excluded = fSinPosicion;
    traits.centredOnScreen = m_window.property(kCentredOnScreenProperty).toBool();
    // A border counts as fixed through the fixed-size dialog hint, or when the minimum and maximum
    // sizes are equal.
    traits.fixedBorder = m_window.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint) ||
                         (m_window.minimumSize() == m_window.maximumSize());
    traits.linkedToPositionOption = linkedToPositionOption;
    return traits;
}

void tFormBase::restoreSavedPosition() {
    // The rules weigh this window's traits, the process-wide switch and the user's option. Without
    // a saved record the window keeps its fitted size.
    if (!shouldRestorePosition(positionTraits(), windowPositionsSaved(),
                               optionsRecord().get(opt::fPosicionVentanas)))
        return;
    const std::optional<SavedPosition> saved = restorePosition(m_window.objectName());
    if (!saved)
        return;
    // Bounds are set first and the maximised state afterwards, so a restored maximised window
    // still has its saved normal bounds underneath.
    m_window.setGeometry(saved->bounds);
    if (saved->maximized)
        m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
    else
        m_window.setWindowState(m_window.windowState() & ~Qt::WindowMaximized);
}

void tFormBase::saveCurrentPosition() {
    if (!shouldSavePosition(positionTraits(), windowPositionsSaved()))
        return;
    // normalGeometry is stored even for a maximised window, so a restore can set the normal bounds
    // and then maximise over them.
    const bool maximized = m_window.isMaximized();
    const bool normal = !maximized && !m_window.isMinimized() && !m_window.isFullScreen();
    // Saving positions is never worth troubling the user with: the window just opens at its
    // designed size next time.
    static_cast<void>(
        savePosition(m_window.objectName(), m_window.normalGeometry(), maximized, normal));
}

bool tFormBase::programOutOfSight() const {
    // Only a modal window without a parent qualifies. Any other top-level widget that is visible
    // and not minimised then means the program is in sight.
    const bool modal = m_window.isModal() || m_window.windowModality() != Qt::NonModal;
    if (!modal || m_window.parentWidget())
        return false;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != &m_window && other->isVisible() && !other->isMinimized())
            return false;
    }
    return true;
}

} // namespace tovik
