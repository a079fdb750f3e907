#pragma once

#include "util/service.h"

#include <QString>

// A warning that the user may ask never to see again: a caption, a framed message, two buttons
// and, when offered, the check box "No volver a mostrar este mensaje".
namespace tovik {

struct OptionalWarning {
    QString caption;
    QString captionSuffix;
    QString groupTitle;
    QString message;
    QString acceptCaption;
    QString cancelCaption;
    bool cancelIsDefault = true;
    bool offerDontShow = false;
    QString dontShowCaption; // the check box's caption; empty = the usual one
};

struct OptionalWarningAnswer {
    bool accepted = false;
    bool dontShowAgain = false;
};

class OptionalWarningService {
public:
    virtual ~OptionalWarningService() = default;
    virtual OptionalWarningAnswer show(const OptionalWarning& warning) = 0;
    static OptionalWarningService& fallback(); // shows through the dialog service
};

// Shows the warning; with a setting given, the check box is offered and the setting becomes
// its opposite when the dialog closes. True when accepted.
bool Aviso_Opcional(const OptionalWarning& warning, bool* keepShowing = nullptr);

} // namespace tovik
