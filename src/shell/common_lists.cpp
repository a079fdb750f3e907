/*
 * Supplies the fixed word lists, the window colour for each function number, and the report header
 * and footer texts, which are read from the options record.
 */
#include "shell/common_lists.h"

#include "options/options_store.h"
#include "security/builtin_values.h"

namespace tovik {

namespace {

constexpr Colour kModuleColour = 0xF4F4F4;
constexpr Colour kMainModuleColour = 0xECE2E1;

} // namespace

QStringList yesNoNames() {
    return QStringLiteral("Yes;No").split(QLatin1Char(';'));
}

QStringList sexNames() {
    return QStringLiteral("Male;Female").split(QLatin1Char(';'));
}

Colour functionColour(int functionNumber) {
    // Function 1 gets its own colour; every other number, in range or not, gets the module colour.
    return functionNumber == 1 ? kMainModuleColour : kModuleColour;
}

QString Titulo_Informe() {
    const OptionsRecord& options = optionsRecord();
    // The user's text is used whenever its flag option is set, even when that text is empty.
    if (options.get(opt::fTextoUsrCabInformes))
        return options.get(opt::sTextoUsrCabInformes);
    return Titulo_Programa();
}

QString Pie_Informe() {
    const OptionsRecord& options = optionsRecord();
    if (options.get(opt::fTextoUsrPieInformes))
        return options.get(opt::sTextoUsrPieInformes);
    return QString();
}

} // namespace tovik
