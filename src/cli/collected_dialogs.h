#pragma once

#include "errors/message_dialogs.h"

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
    QStringList errors;

    bool show(const MessageRequest& request) override;

private:
    bool m_answerYes;
};

// The text of a message on one line.
QString oneLine(QString text);

} // namespace tovik::cli
