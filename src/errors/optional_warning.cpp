/*
 * Sends optional warnings to whichever OptionalWarningService Service returns, and supplies a
 * fallback that asks a Yes/No warning question through Pedir_Confirmacion and never reports
 * dontShowAgain.
 */
#include "errors/optional_warning.h"

#include "util/message_dialogs.h"

namespace tovik {

namespace {

// Without a window of its own the warning is a plain question; it never stops showing.
class QuestionWarning final : public OptionalWarningService {
public:
    OptionalWarningAnswer show(const OptionalWarning& warning) override {
        QString caption = warning.caption;
        if (!warning.captionSuffix.isEmpty())
            caption += QStringLiteral(" - ") + warning.captionSuffix;
        const bool accepted = Pedir_Confirmacion(caption, warning.message, warning.cancelIsDefault,
                                                 0, ButtonSet::YesNo, MessageKind::Warning);
        return {accepted, false};
    }
};

} // namespace

OptionalWarningService& OptionalWarningService::fallback() {
    static QuestionWarning service;
    return service;
}

bool Aviso_Opcional(const OptionalWarning& warning, bool* keepShowing) {
    OptionalWarning shown = warning;
    // The check box is offered only when the caller gives a setting to write back, since a copy is
    // shown and the caller's own offerDontShow is ignored.
    shown.offerDontShow = keepShowing != nullptr;
    const OptionalWarningAnswer answer = Service<OptionalWarningService>::get().show(shown);
    if (keepShowing)
        *keepShowing = !answer.dontShowAgain;
    return answer.accepted;
}

} // namespace tovik
