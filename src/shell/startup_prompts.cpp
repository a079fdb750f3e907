/*
 * Decides the start-up prompts from the options record and today's date, then runs the steps the
 * main window hands in. runStartupPrompts runs the tray, password and backup steps inside one try
 * block, so a throw in any of them is reported through Tratar_Excepcion and skips the rest of
 * those steps, while becoming ready, the help topic and the navigator still run. Every step is an
 * optional std::function, and an empty one is skipped. The remaining functions only compute
 * answers from the options.
 */
#include "shell/startup_prompts.h"

#include "errors/error_reporter.h"
#include "util/day_number.h"
#include "util/message_dialogs.h"

#include <exception>

namespace tovik {

namespace {

constexpr int kRecordsModulePage = 0;

// Converts the stored day number to a date and counts whole days to today; a stored date after
// today gives a negative count.
int daysSince(double dayNumber, const QDate& today) {
    const QDate last = fromDayNumber(dayNumber).date();
    return static_cast<int>(last.daysTo(today));
}

// Steps before the program is ready; a failure in them is reported here so that the program
// still becomes ready.
void runEarlySteps(const StartupPromptSteps& steps, OptionsRecord& options, const QDate& today) {
    try {
        // Only when both the taskbar and the iconise-at-start options are on.
        if (options.get(opt::fBarraTareas) && options.get(opt::fIconizarInicio) && steps.sendToTray)
            steps.sendToTray();
        // applyOptions runs only when the offer reports a password was set; without offerPassword
        // neither runs.
        if (steps.offerPassword && steps.offerPassword() && steps.applyOptions)
            steps.applyOptions();
        // The question is asked even when makeBackup is empty; only the backup itself depends on
        // the step.
        if (askForBackup(options, today) && steps.makeBackup)
            steps.makeBackup();
    } catch (const std::exception& error) {
        Tratar_Excepcion(error, QStringLiteral("The start-up questions could not be completed."));
    } catch (...) {
        // A throw that is not a std::exception is passed on as the current exception, so it is
        // still reported.
        Tratar_Excepcion(std::current_exception(),
                         QStringLiteral("The start-up questions could not be completed."));
    }
}

} // namespace

bool backupReminderDue(const OptionsRecord& options, const QDate& today) {
    const double last = options.get(opt::dFechaUltimoBackup);
    // A stored date of 0.0 means no backup was ever made, so there is nothing to remind of. With 7
    // configured days, a backup 7 days ago is due and one 6 days ago is not.
    if (!options.get(opt::fAvisarBackup) || last == 0.0)
        return false;
    return daysSince(last, today) >= options.get(opt::iDiasBackup);
}

QString backupReminderText(int days) {
    return QStringLiteral("%1 days have elapsed since you made the last backup of your local "
                          "databases.\r\rDo you want to make a backup now?")
        .arg(days);
}

bool askForBackup(const OptionsRecord& options, const QDate& today) {
    if (!backupReminderDue(options, today))
        return false;
    return Pedir_Confirmacion(QString(), backupReminderText(options.get(opt::iDiasBackup)), false);
}

int startupHelpTopic(const OptionsRecord& options, bool optionsUpgraded) {
    // The very first start wins over an upgrade: with a start count of 1 and upgraded options the
    // quick guide is shown.
    if (options.get(opt::iNumArranques) == 1)
        return kQuickGuideTopic;
    return optionsUpgraded ? kUpgradeNotesTopic : 0;
}

int firstModulePage(const OptionsRecord& options) {
    if (options.get(opt::iNumArranques) == 1)
        return kRecordsModulePage;
    // 0 opens the records module, 1 the stored last page (a negative stored page gives -1), and
    // any other setting -1.
    switch (options.get(opt::iVentanaIni)) {
    case 0:
        return kRecordsModulePage;
    case 1:
        return options.get(opt::iUltimaPagina) < 0 ? -1 : options.get(opt::iUltimaPagina);
    default:
        return -1;
    }
}

QString mainWindowTitle(const QString& programTitle, const QString& activeModule) {
    if (activeModule.isEmpty())
        return programTitle;
    return programTitle + QStringLiteral(" [%1]").arg(activeModule);
}

void runStartupPrompts(const StartupPromptSteps& steps, OptionsRecord& options, const QDate& today,
                       bool optionsUpgraded) {
    // The order matters: the early steps finish before the program becomes ready, and help and the
    // navigator come only after that.
    runEarlySteps(steps, options, today);
    if (steps.becomeReady)
        steps.becomeReady();
    const int topic = startupHelpTopic(options, optionsUpgraded);
    if (topic != 0 && steps.showHelp)
        steps.showHelp(topic);
    if (options.get(opt::fPresentarNavegadorInicio) && steps.openNavigator)
        steps.openNavigator();
}

} // namespace tovik
