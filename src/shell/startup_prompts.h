#pragma once

#include "options/options_record.h"

#include <QDate>
#include <QString>
#include <functional>

// What the main window does once it is up and the splash has gone: the offer to protect the data,
// the backup reminder, then the program becomes ready and may show the quick guide. Decided here
// without a screen; the main window hands in the steps that show and do things.
namespace tovik {

inline constexpr int kQuickGuideTopic = 15010;
inline constexpr int kUpgradeNotesTopic = 180;

// The reminder is due when it is on, a backup was ever made and the whole days since that day
// reach the configured number.
bool backupReminderDue(const OptionsRecord& options, const QDate& today);
// The question, stating the configured number of days.
QString backupReminderText(int days);
// Asks when due (Confirmation, "Yes" by default); true when the user wants a backup now.
bool askForBackup(const OptionsRecord& options, const QDate& today);

// The help topic shown once the program is ready: the quick guide on the very first start, the
// notes of the new version after an upgrade of the options, else none (0).
int startupHelpTopic(const OptionsRecord& options, bool optionsUpgraded);

// The page opened at start: 0 the records module, another index the page stored at the last
// close, -1 none. The very first start always opens the records module.
int firstModulePage(const OptionsRecord& options);

// The main window's title: the program's title, and the active module's caption in brackets.
QString mainWindowTitle(const QString& programTitle, const QString& activeModule);

struct StartupPromptSteps {
    std::function<void()> sendToTray;    // when the options keep the program in the tray
    std::function<bool()> offerPassword; // true when the user set a password
    std::function<void()> applyOptions;  // after the offer changed them
    std::function<void()> makeBackup;    // the user accepted the reminder
    std::function<void()> becomeReady;   // unlock the tray, accept commands
    std::function<void(int)> showHelp;
    std::function<void()> openNavigator; // empty while the program has none
};

// Runs the prompts in order. Whatever fails in the first steps (reported as it fails) does not
// stop the program from becoming ready.
void runStartupPrompts(const StartupPromptSteps& steps, OptionsRecord& options, const QDate& today,
                       bool optionsUpgraded);

} // namespace tovik
