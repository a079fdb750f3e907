/*
 * Builds message requests, fills in a default caption for the kind, and hands each request to the
 * installed DialogService. The fallback service writes to standard error and reads answers from
 * the terminal. Mostrar_Aviso and Pedir_Confirmacion are thin forms of Mostrar_Dialogo_Aviso,
 * which is the single place where a request is assembled.
 */
#include "util/message_dialogs.h"

#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace tovik {

namespace {

// Without a screen the notices go to standard error; a question is asked on the terminal when
// there is one, else it takes its default answer.
class TerminalDialogs final : public DialogService {
public:
    bool show(const MessageRequest& request) override {
        QTextStream err(stderr);
        QString text = request.text;
        // Turning the request's "\r" line breaks into newlines keeps each line separate on the
        // terminal.
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        err << request.caption << ": " << text << Qt::endl;
        const bool byDefault = !request.defaultIsOther;
        // A notice with only an accept button has nothing to ask, so it counts as accepted without
        // reading any input.
        if (request.buttons == ButtonSet::AcceptOnly)
            return true;
        if (!isatty(STDIN_FILENO))
            return byDefault;
        // The capital letter marks the answer that an empty reply gives.
        err << (byDefault ? "[Y/n] " : "[y/N] ") << Qt::flush;
        QTextStream in(stdin);
        const QString reply = in.readLine().trimmed().toLower();
        if (reply.isEmpty())
            return byDefault;
        // Any reply starting with "y" or "a" (yes, accept) accepts; "no", "x" and every other
        // non-empty reply refuses.
        return reply.startsWith(QLatin1Char('y')) || reply.startsWith(QLatin1Char('a'));
    }
};

} // namespace

DialogService& DialogService::fallback() {
    static TerminalDialogs dialogs;
    return dialogs;
}

// A non-empty caption wins. Otherwise the kind names the title, and Error, or any value outside
// the enum, ends on "Error".
QString Titulo_Aviso(const QString& caption, MessageKind kind) {
    if (!caption.isEmpty())
        return caption;
    switch (kind) {
    case MessageKind::Information:
        return QStringLiteral("Information");
    case MessageKind::Warning:
        return QStringLiteral("Warning");
    case MessageKind::Confirmation:
        return QStringLiteral("Confirmation");
    case MessageKind::Error:
        break;
    }
    return QStringLiteral("Error");
}

bool Mostrar_Dialogo_Aviso(const QString& caption, const QString& text, bool defaultIsOther,
                           int fontGrowth, ButtonSet buttons, MessageKind kind) {
    MessageRequest request;
    request.caption = Titulo_Aviso(caption, kind);
    request.text = text;
    request.kind = kind;
    request.buttons = buttons;
    request.defaultIsOther = defaultIsOther;
    request.fontGrowth = fontGrowth;
    return Service<DialogService>::get().show(request);
}

void Mostrar_Aviso(const QString& caption, const QString& text, MessageKind kind, int fontGrowth) {
    Mostrar_Dialogo_Aviso(caption, text, false, fontGrowth, ButtonSet::AcceptOnly, kind);
}

bool Pedir_Confirmacion(const QString& caption, const QString& text, bool defaultIsOther,
                        int fontGrowth, ButtonSet buttons, MessageKind kind) {
    return Mostrar_Dialogo_Aviso(caption, text, defaultIsOther, fontGrowth, buttons, kind);
}

} // namespace tovik
