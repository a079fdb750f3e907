#include "shell/session_end_run.h"

#include "shell/application.h"
#include "shell/form_principal.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace tovik {

namespace {

void endModalDialog(QWidget* window) {
    if (auto* holder = dynamic_cast<SessionEndingDialog*>(window)) {
        holder->endForSession();
        return;
    }
    window->hide();
}

} // namespace

void endModalDialogs() {
    std::vector<QPointer<QWidget>> open;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->isModal())
            open.emplace_back(window);
    }
    // A dialog that holds work goes first: it may still ask the ones below it for nothing, but it
    // must save before a dialog that owns it goes.
    std::stable_partition(open.begin(), open.end(), [](const QPointer<QWidget>& window) {
        return dynamic_cast<SessionEndingDialog*>(window.data()) != nullptr;
    });
    for (const QPointer<QWidget>& window : open) {
        if (window && window->isVisible())
            endModalDialog(window);
    }
}

SessionEndRun::SessionEndRun(TFormPrincipal& window, QObject* parent)
    : QObject(parent)
    , m_window(window) {
    connect(&m_watcher, &SessionEndWatcher::sessionEnding, this, &SessionEndRun::begin);
}

SessionEndRun::~SessionEndRun() {
    if (qApp)
        qApp->removeEventFilter(this);
}

void SessionEndRun::begin() {
    if (m_ended)
        return;
    m_ended = true;
    // From now on a dialog that shows (a message while the work of a dialog ends, an error
    // during the shutdown) goes as soon as it is up: nobody is there to answer it.
    qApp->installEventFilter(this);
    endModalDialogs();
    // Ends every event loop still running, the main one included; loops started before the
    // main one returns end at once. The shutdown runs in run(), once all of them are gone.
    QCoreApplication::exit(0);
}

bool SessionEndRun::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow() && widget->isModal() && widget != &m_window) {
            const QPointer<QWidget> shown(widget);
            QMetaObject::invokeMethod(
                this,
                [shown] {
                    if (shown && shown->isVisible())
                        endModalDialog(shown);
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

int SessionEndRun::run() {
    const int status = Application::exec();
    if (m_window.startFailed() || m_window.shutDown())
        return status;
    // The session ended, or the session manager quit the program with its window open: the
    // window closes as Exit closes it, without the question.
    if (!m_ended) {
        m_ended = true;
        qApp->installEventFilter(this);
    }
    m_window.endSession();
    return 0;
}

} // namespace tovik
