/*
 * Dialog services for the command line. CollectedDialogs answers each request with no user present
 * and sorts the messages into notices, warnings and errors. WatchedDialogs notes whether an error
 * passed through before forwarding it, and finish turns the collected errors into lines on
 * standard error and an exit code.
 */
#include "cli/collected_dialogs.h"

namespace tovik::cli {

// Carriage returns and line feeds become spaces, then simplified collapses runs of whitespace and
// trims the ends, so "a\r\n  b" becomes "a b".
QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.simplified();
}

bool CollectedDialogs::show(const MessageRequest& request) {
    // "Yes" answers the confirmations; a request to do something first (such as putting a
    // missing volume in place) cannot be done from here and is always cancelled.
    if (request.buttons == ButtonSet::YesNo)
        return m_answerYes;
    if (request.buttons == ButtonSet::AcceptCancel)
        return false;
    switch (request.kind) {
    case MessageKind::Information:
        notices.append(oneLine(request.text));
        break;
    case MessageKind::Warning:
    case MessageKind::Confirmation:
        warnings.append(oneLine(request.text));
        break;
    case MessageKind::Error:
        errors.append(oneLine(request.text));
        break;
    }
    return true;
}

// Collected errors take precedence over warnings. Several messages are joined with single spaces.
QString CollectedDialogs::lastWord(const QString& fallback) const {
    if (!errors.isEmpty())
        return errors.join(QLatin1Char(' '));
    return warnings.isEmpty() ? fallback : warnings.join(QLatin1Char(' '));
}

bool WatchedDialogs::show(const MessageRequest& request) {
    if (request.kind == MessageKind::Error)
        m_errorShown = true;
    // Every request is forwarded whatever its kind; the answer is the wrapped service's.
    return m_shown.show(request);
}

int finish(Streams streams, const QString& command, const CollectedDialogs& dialogs) {
    for (const QString& error : dialogs.errors)
        streams.err << "tovik-cli " << command << ": " << error << Qt::endl;
    return dialogs.errors.isEmpty() ? ExitOk : ExitFailure;
}

} // namespace tovik::cli
