// A main window and a record dialog in its modal loop, locked after one 5-second "minute" without
// input, to look at the cover over the dialog (with --plain, at the lock window alone; with
// --prompt, at the password question a moment after the lock). The password is "demo".
// Not installed.
//   idle_lock_demo [--plain] [--prompt]
#include "errors/widget_dialogs.h"
#include "options/options_store.h"
#include "security/form_password.h"
#include "security/program_password.h"
#include "shell/idle_lock.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

using namespace tovik;

namespace {

// Builds a two-column table with one row per name in the list, each row showing the same user. The
// row count comes from the list, so adding a name adds a row. Items belong to the table, and the
// table to parent.
QTableWidget* sampleRecords(QWidget* parent) {
    const QStringList names = {QStringLiteral("Bank of the Harbour"), QStringLiteral("Mail"),
                               QStringLiteral("Library card"), QStringLiteral("Travel agency")};
    auto* table = new QTableWidget(static_cast<int>(names.size()), 2, parent);
    table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("User")});
    for (int row = 0; row < names.size(); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(names.at(row)));
        table->setItem(row, 1, new QTableWidgetItem(QStringLiteral("ana.lopez")));
    }
    // The User column stretches to fill the rest of the width.
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Runs a record editor as a modal dialog on the stack. exec() blocks in the dialog's own event
// loop, which is the state the lock has to cover, and returns only when OK or Cancel ends that
// loop.
void editRecord(QWidget* owner) {
    QDialog editor(owner);
    editor.setObjectName(QStringLiteral("RecordEditor"));
    editor.setWindowTitle(QStringLiteral("Record: Bank of the Harbour"));
    // The layout and every field are children of the dialog, so they are destroyed with it when
    // the function returns.
    auto* form = new QFormLayout(&editor);
    auto* name = new QLineEdit(QStringLiteral("Bank of the Harbour"), &editor);
    auto* user = new QLineEdit(QStringLiteral("ana.lopez"), &editor);
    auto* notes = new QPlainTextEdit(QStringLiteral("Changes not saved yet"), &editor);
    form->addRow(QStringLiteral("&Name"), name);
    form->addRow(QStringLiteral("&User"), user);
    form->addRow(QStringLiteral("N&otes"), notes);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &editor);
    // Both buttons only end the modal loop; the result of exec() is ignored.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &editor, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &editor, &QDialog::reject);
    form->addRow(buttons);
    editor.resize(460, 320);
    editor.exec();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool plain = QApplication::arguments().contains(QStringLiteral("--plain"));
    const bool prompt = QApplication::arguments().contains(QStringLiteral("--prompt"));
    WidgetDialogs dialogs;
    // Each scope object lives to the end of main, so it covers the whole event loop in which the
    // lock and the dialogs run.
    const ScopedService<DialogService> dialogScope(dialogs);
    WidgetPasswordEntry entry;
    const ScopedService<PasswordEntry> entryScope(entry);
    // Sets the program password to "demo", the one the unlock question accepts.
    Establecer_Password(*passwordTableForm(u"demo"));
    // One idle minute, which setMinuteLength below makes 5 seconds long.
    optionsRecord().set(opt::idleLockMinutes, 1);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tovik Passwords"));
    window.setCentralWidget(sampleRecords(&window));
    window.statusBar()->showMessage(QStringLiteral("Locks after 5 seconds without input"));
    window.setGeometry(60, 60, 720, 480);
    window.show();

    IdleLock::Hooks hooks;
    // The lock hides the main window by minimizing it and brings it back at its normal size,
    // through these hooks and without holding the window itself.
    hooks.hideMainWindow = [&window] { window.showMinimized(); };
    hooks.showMainWindow = [&window] { window.showNormal(); };
    IdleLock lock(std::move(hooks));
    // Called before applyOptions, so the option's one minute counts as 1 × 5 s = 5 s of no input.
    lock.setMinuteLength(std::chrono::seconds(5));
    lock.applyOptions();
    // With --prompt, unlock() starts 800 ms after the lock takes hold; it is the call that asks
    // for the password. The timer belongs to the lock. A change to unlocked does nothing here.
    QObject::connect(&lock, &IdleLock::lockedChanged, &window, [&lock, prompt](bool locked) {
        if (locked && prompt)
            QTimer::singleShot(800, &lock, [&lock] { lock.unlock(); });
    });
    // Without --plain, the editor opens 300 ms after the event loop starts, so its modal loop runs
    // inside QApplication::exec and the lock falls over it.
    if (!plain)
        QTimer::singleShot(300, &window, [&window] { editRecord(&window); });
    return QApplication::exec();
}
