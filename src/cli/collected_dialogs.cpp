#include "cli/collected_dialogs.h"

namespace tovik::cli {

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
    (request.kind == MessageKind::Information ? notices : errors).append(oneLine(request.text));
    return true;
}

} // namespace tovik::cli
