#pragma once

#include "cli/cli_app.h"
#include "util/message_dialogs.h"

#include <QStringList>

// The dialog service of commands that print one result: notices are kept for the end, and
// every yes/no question takes the answer the command was given ("No" unless told otherwise), so
// that nothing runs that the command did not ask for; OK/Cancel requests are cancelled.
namespace tovik::cli {

class CollectedDialogs final : public DialogService {
public:
    explicit CollectedDialogs(bool answerYes = false)
        : m_answerYes(answerYes) {}

    QStringList notices;
    QStringList warnings;
    QStringList errors; // errors reported while the command ran: the command has failed

    bool show(const MessageRequest& request) override;

    // The last thing the user would have been told of a failure, else the fallback.
    QString lastWord(const QString& fallback) const;

private:
    bool m_answerYes;
};

// Watches the messages that pass to the service it stands in front of: an error shown while a
// command runs makes the command fail.
class WatchedDialogs final : public DialogService {
public:
    explicit WatchedDialogs(DialogService& shown)
        : m_shown(shown) {}

    bool show(const MessageRequest& request) override;
    bool errorShown() const { return m_errorShown; }

private:
    DialogService& m_shown;
    bool m_errorShown = false;
};

// A command that did its work ends with 0, unless errors were collected while it ran: then each
// goes to standard error and it ends with 1.
int finish(Streams streams, const QString& command, const CollectedDialogs& dialogs);

// The text of a message on one line.
QString oneLine(QString text);

} // namespace tovik::cli
