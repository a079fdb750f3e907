#pragma once

#include "util/service.h"

#include <QString>

// Every notice and question of the program goes through one dialog service. The desktop program
// installs the message window; the command line installs a terminal one; tests install a
// scripted one of their own.
namespace tovik {

enum class MessageKind { Error = 0, Information = 1, Warning = 2, Confirmation = 3 };
enum class ButtonSet { YesNo = 0, AcceptCancel = 1, AcceptOnly = 2 };

struct MessageRequest {
    QString caption; // already resolved by Titulo_Aviso
    QString text;    // "\r" separates lines
    MessageKind kind = MessageKind::Information;
    ButtonSet buttons = ButtonSet::AcceptOnly;
    bool defaultIsOther = false; // the other button (No / Cancel) is the default
    int fontGrowth = 0;
    bool systemBox = false; // a plain system question box instead of the program's own dialog
};

class DialogService {
public:
    virtual ~DialogService() = default;
    // True only when the accepting button closed the dialog.
    virtual bool show(const MessageRequest& request) = 0;
    static DialogService& fallback();
};

QString Titulo_Aviso(const QString& caption, MessageKind kind);

bool Mostrar_Dialogo_Aviso(const QString& caption, const QString& text, bool defaultIsOther,
                           int fontGrowth, ButtonSet buttons, MessageKind kind);

void Mostrar_Aviso(const QString& caption, const QString& text, MessageKind kind,
                   int fontGrowth = 0);

bool Pedir_Confirmacion(const QString& caption, const QString& text, bool defaultIsOther,
                        int fontGrowth = 0, ButtonSet buttons = ButtonSet::YesNo,
                        MessageKind kind = MessageKind::Confirmation);

} // namespace tovik
