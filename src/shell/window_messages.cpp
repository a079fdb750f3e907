/*
 * Sends or posts WindowMessage events to a receiver; a null receiver does nothing, and sending to
 * it returns false.
 */
#include "shell/window_messages.h"

#include <QCoreApplication>

namespace tovik {

void postWindowMessage(QObject* receiver, int number, int wParam, int lParam) {
    if (!receiver)
        return;
    // The event queue takes the heap event and deletes it after delivery.
    QCoreApplication::postEvent(receiver, new WindowMessage(number, wParam, lParam));
}

bool sendWindowMessage(QObject* receiver, int number, int wParam, int lParam) {
    if (!receiver)
        return false;
    WindowMessage message(number, wParam, lParam);
    // A stack event, because sendEvent does not take ownership; the result is the receiver's
    // answer.
    return QCoreApplication::sendEvent(receiver, &message);
}

} // namespace tovik
