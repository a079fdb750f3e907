#include "shell/idle_lock.h"

#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "shell/idle_lock_timing.h"
#include "shell/idle_lock_windows.h"
#include "shell/tray_icon.h"
#include "util/clipboard.h"
#include "util/service.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace tovik {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kDefaultMinute{60000};
// The timer never sleeps longer than this, so that a computer woken from a long suspend (which
// the timer does not count, but the idle clock does) locks within moments.
constexpr milliseconds kLongestWait{5000};

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseMove:
        return true;
    default:
        return false;
    }
}

// Input that could change or trigger something in a window under a cover.
bool isActingInput(QEvent::Type type) {
    return isInput(type) || type == QEvent::Shortcut || type == QEvent::ContextMenu ||
           type == QEvent::InputMethod;
}

// Windows of the program a person could look at; menus and tips belong to one of them.
bool isOrdinaryWindow(const QWidget* widget) {
    if (!widget || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::Desktop;
}

void closePopups() {
    // Each popup closed gives way to the one it came from; the count bounds a popup that refuses.
    for (int left = 16; left > 0; --left) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
    }
    QToolTip::hideText();
}

} // namespace

struct IdleLock::Concealed {
    QPointer<QWidget> window;
    QByteArray geometry;
    Qt::WindowStates state;
    // Windows in a modal loop are covered instead of hidden: hiding ends the loop. They stay in
    // sight, and their cover's button is the way back: a desktop without a task bar or a tray
    // would show nothing of a minimised one.
    QPointer<IdleLockCover> cover;
    QString title;
    QPointer<QWidget> focus;
};

struct IdleLock::State {
    Hooks hooks;
    bool locked = false;
    bool unlocking = false;
    milliseconds minuteLength = kDefaultMinute;
    std::function<milliseconds()> now = idleClockNow;
    IdleWatch watch;
    QTimer timer;
    std::vector<Concealed> concealed;
    QPointer<IdleLockWindow> lockWindow;
};

IdleLock::IdleLock(Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_state(std::make_unique<State>()) {
    m_state->hooks = std::move(hooks);
    m_state->timer.setSingleShot(true);
    connect(&m_state->timer, &QTimer::timeout, this, &IdleLock::checkIdle);
    m_state->watch.noteInput(m_state->now());
    if (qApp)
        qApp->installEventFilter(this);
}

IdleLock::~IdleLock() {
    if (qApp)
        qApp->removeEventFilter(this);
    for (const Concealed& entry : m_state->concealed)
        delete entry.cover.data();
    delete m_state->lockWindow.data();
}

void IdleLock::applyOptions() {
    const bool passwordSet = Hay_Password_Programa();
    m_state->watch.setSpell(idleLockSpell(optionsRecord().get(opt::idleLockMinutes), passwordSet,
                                          m_state->minuteLength));
    // Nobody could give a password that no longer exists.
    if (m_state->locked && !passwordSet)
        lift();
    m_state->watch.noteInput(m_state->now());
    schedule();
}

void IdleLock::setMinuteLength(milliseconds length) {
    m_state->minuteLength = length;
}

void IdleLock::setClock(std::function<milliseconds()> now) {
    m_state->now = std::move(now);
    m_state->watch.noteInput(m_state->now());
}

bool IdleLock::isArmed() const {
    return m_state->watch.spell().has_value();
}

bool IdleLock::isLocked() const {
    return m_state->locked;
}

void IdleLock::schedule() {
    const std::optional<milliseconds> left = m_state->watch.remaining(m_state->now());
    if (m_state->locked || !left) {
        m_state->timer.stop();
        return;
    }
    m_state->timer.start(std::clamp(*left, milliseconds(1), kLongestWait));
}

void IdleLock::checkIdle() {
    if (m_state->locked)
        return;
    if (m_state->watch.due(m_state->now())) {
        lockNow();
        return;
    }
    schedule();
}

void IdleLock::lockNow() {
    if (m_state->locked || !Hay_Password_Programa())
        return;
    m_state->locked = true;
    m_state->timer.stop();
    Service<SecretClipboard>::get().clearNow();
    closePopups();
    // Sending the main window to the tray disables it, and with it the dialogs it owns; a dialog
    // in its modal loop must stay usable, for its cover's button and for the password prompt
    // that will sit on it.
    std::vector<QPointer<QWidget>> modalWindows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isModal() && window->isEnabled())
            modalWindows.emplace_back(window);
    }
    if (m_state->hooks.hideMainWindow)
        m_state->hooks.hideMainWindow();
    for (const QPointer<QWidget>& window : modalWindows) {
        if (window && !window->isEnabled())
            window->setEnabled(true);
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && isOrdinaryWindow(window) && !isOwnWindow(window))
            conceal(window);
    }
    keepWayBack();
    bringCoverForward();
    Q_EMIT lockedChanged(true);
}

// The cover of the dialog in front comes up normal, on top and focused on its button; a dialog
// below it cannot take input while the one in front runs its loop.
void IdleLock::bringCoverForward() {
    if (!m_state->locked || m_state->unlocking)
        return;
    QWidget* front = QApplication::activeModalWidget();
    const auto entry =
        std::find_if(m_state->concealed.rbegin(), m_state->concealed.rend(),
                     [front](const Concealed& c) { return c.cover && c.window == front; });
    if (entry == m_state->concealed.rend() || !entry->window->isVisible())
        return;
    QWidget* window = entry->window;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    entry->cover->raise();
    window->raise();
    window->activateWindow();
    entry->cover->unlockButton()->setFocus(Qt::ActiveWindowFocusReason);
}

// A covered dialog in sight is the way back; otherwise, without a tray to come back from, a
// small window must stay in reach.
void IdleLock::keepWayBack() {
    if (!m_state->locked || m_state->lockWindow || TrayIcon::available())
        return;
    const bool covered = std::any_of(
        m_state->concealed.begin(), m_state->concealed.end(), [](const Concealed& entry) {
            return entry.cover && entry.window && entry.window->isVisible();
        });
    if (covered)
        return;
    m_state->lockWindow = new IdleLockWindow();
    connect(m_state->lockWindow, &IdleLockWindow::unlockRequested, this, &IdleLock::requestUnlock,
            Qt::QueuedConnection);
    m_state->lockWindow->show();
    m_state->lockWindow->raise();
    m_state->lockWindow->activateWindow();
}

void IdleLock::conceal(QWidget* window) {
    const auto known =
        std::find_if(m_state->concealed.begin(), m_state->concealed.end(),
                     [window](const Concealed& entry) { return entry.window == window; });
    if (known != m_state->concealed.end()) {
        // A hidden window shown again by the program goes out of sight again. A covered one
        // shown again shows its cover, the way back in.
        if (known->cover)
            bringCoverForward();
        else
            window->hide();
        return;
    }
    Concealed entry{window, window->saveGeometry(), window->windowState(), {}, {}, {}};
    if (window->isModal()) {
        entry.title = window->windowTitle();
        entry.focus = window->focusWidget();
        entry.cover = new IdleLockCover(window);
        connect(entry.cover, &IdleLockCover::unlockRequested, this, &IdleLock::requestUnlock,
                Qt::QueuedConnection);
        // The title could name what is being edited.
        window->setWindowTitle(lockedText());
    } else {
        window->hide();
    }
    m_state->concealed.push_back(std::move(entry));
}

void IdleLock::concealLater(QWidget* window) {
    QPointer<QWidget> guarded(window);
    QMetaObject::invokeMethod(
        this,
        [this, guarded] {
            if (guarded && m_state->locked && !m_state->unlocking && guarded->isVisible() &&
                isOrdinaryWindow(guarded) && !isOwnWindow(guarded))
                conceal(guarded);
        },
        Qt::QueuedConnection);
}

void IdleLock::requestUnlock() {
    unlock();
}

bool IdleLock::unlock() {
    if (!m_state->locked)
        return true;
    if (m_state->unlocking)
        return false;
    m_state->unlocking = true;
    // Two attempts, whatever the restore switch says: the lock is there because of the password.
    const bool accepted = Comprobar_Password(QStringLiteral("Unlock %1").arg(Nombre_Programa()));
    m_state->unlocking = false;
    if (!accepted) {
        bringCoverForward();
        return false;
    }
    lift();
    return true;
}

void IdleLock::lift() {
    if (!m_state->locked)
        return;
    m_state->locked = false;
    if (m_state->lockWindow) {
        m_state->lockWindow->hide();
        m_state->lockWindow->deleteLater();
        m_state->lockWindow.clear();
    }
    const std::vector<Concealed> concealed = std::move(m_state->concealed);
    m_state->concealed.clear();
    for (const Concealed& entry : concealed) {
        if (!entry.window)
            continue;
        if (entry.cover) {
            delete entry.cover.data();
            entry.window->setWindowTitle(entry.title);
            entry.window->setWindowState(entry.state);
            if (entry.focus)
                entry.focus->setFocus();
            continue;
        }
        entry.window->restoreGeometry(entry.geometry);
        entry.window->setWindowState(entry.state);
        entry.window->show();
    }
    if (m_state->hooks.showMainWindow)
        m_state->hooks.showMainWindow();
    // A dialog that was waiting in its modal loop comes back above the main window.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
    m_state->watch.noteInput(m_state->now());
    schedule();
    Q_EMIT lockedChanged(false);
}

bool IdleLock::isCovered(const QWidget* window) const {
    return std::any_of(
        m_state->concealed.begin(), m_state->concealed.end(),
        [window](const Concealed& entry) { return entry.cover && entry.window == window; });
}

bool IdleLock::isOwnWindow(const QWidget* window) const {
    return window && window == m_state->lockWindow.data();
}

// While locked nothing may act on a covered window except its cover, and no command of the
// program may run from a shortcut; the lock's own windows and the password prompt stay usable.
bool IdleLock::blocksInput(QObject* receiver, QEvent* event) const {
    const QEvent::Type type = event->type();
    if (!isActingInput(type))
        return false;
    const QWidget* widget = qobject_cast<QWidget*>(receiver);
    if (!widget && type == QEvent::Shortcut) {
        if (const auto* shortcut = qobject_cast<QShortcut*>(receiver))
            widget = qobject_cast<QWidget*>(shortcut->parent());
        else
            return true; // an action of a menu or a tool bar
    }
    if (!widget)
        return false; // the window system's own objects pass events on to the widgets
    const QWidget* window = widget->window();
    for (const Concealed& entry : m_state->concealed) {
        if (entry.window != window)
            continue;
        return !entry.cover || (widget != entry.cover && !entry.cover->isAncestorOf(widget));
    }
    return false;
}

bool IdleLock::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (isInput(type) && event->spontaneous())
        m_state->watch.noteInput(m_state->now());
    if (!m_state->locked)
        return QObject::eventFilter(watched, event);
    if (blocksInput(watched, event))
        return true;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (type == QEvent::Close && event->spontaneous() && widget) {
        // The window manager's close button would reject a covered dialog and lose its changes.
        if (isCovered(widget)) {
            event->ignore();
            return true;
        }
    }
    // Minimised, by the person or by a window manager that takes a dialog down with the main
    // window, a covered dialog would leave nothing to unlock from.
    if (type == QEvent::WindowStateChange && widget && widget->isMinimized() && isCovered(widget))
        QMetaObject::invokeMethod(this, &IdleLock::bringCoverForward, Qt::QueuedConnection);
    // A covered dialog closed by the program while locked takes the way back with it.
    if (type == QEvent::Hide && widget && widget->isWindow())
        QMetaObject::invokeMethod(this, &IdleLock::keepWayBack, Qt::QueuedConnection);
    if (type == QEvent::Show && !m_state->unlocking && isOrdinaryWindow(widget) &&
        !isOwnWindow(widget))
        concealLater(widget);
    return QObject::eventFilter(watched, event);
}

} // namespace tovik
