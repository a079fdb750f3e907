/*
 * Exercises the backup and restore dialogs through Qt Test: each slot stores option values through
 * optionsRecord(), builds a TFormHacerBackup or TFormRestaurarBackup, and inspects its child
 * widgets by object name through the small lookup helpers. init() gives every test a fresh data
 * folder fixture and installs a fake clock fixed at kToday 10:30 as the Clock service, so relative
 * texts such as "5 days ago" and the dated archive name are computed from that fixed day.
 * cleanup() releases the clock scope before the fixture. The end-to-end slots open the data
 * module, queue answers for the fixture's message dialogs, press Accept, and then check the
 * archive file, the stored options and the row count of the main table. The fixture's dialogs
 * object records every message shown, so most tests end by checking that no unexpected message
 * appeared.
 */
#include "backup/backup_names.h"
#include "backup/backup_procedure.h"
#include "backup/form_hacer_backup.h"
#include "backup/form_restaurar_backup.h"
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/session.h"
#include "engine/table.h"
#include "engine/table_maintenance.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/password_prompts.h"
#include "security/table_keys.h"
#include "test_support.h"
#include "util/colours.h"
#include "util/dates.h"
#include "util/day_number.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace tovik;

namespace {

// Finds a child at any depth by object name; it returns null when no child has that name, so every
// caller that dereferences the result relies on the form defining that name.
template <class T>
T* part(const QWidget& form, const char* name) {
    return form.findChild<T*>(QLatin1String(name));
}

// Returns the radio button at index among those inside the naming group box, in findChildren
// order; value() gives null for an index out of range instead of asserting. The tests use 0 for
// the dated name and 1 for the undated one.
QRadioButton* namingItem(const QWidget& form, int index) {
    return part<QGroupBox>(form, "rgNombreFich")->findChildren<QRadioButton*>().value(index);
}

// Index of the checked naming button in the same order namingItem uses, or -1 when none is
// checked.
int checkedNamingItem(const QWidget& form) {
    const auto items = part<QGroupBox>(form, "rgNombreFich")->findChildren<QRadioButton*>();
    for (int i = 0; i < items.size(); ++i)
        if (items[i]->isChecked())
            return i;
    return -1;
}

// While the action runs both buttons are off, and neither the close box, Esc nor reject() closes
// the dialog.
void checkRefusesToClose(BusyDialog& form) {
    // A failing QVERIFY here returns from this helper only; the failure is still recorded, and the
    // calling test carries on.
    QVERIFY(form.isBusy());
    QVERIFY(!part<QPushButton>(form, "BtnAceptar")->isEnabled());
    QVERIFY(!part<QPushButton>(form, "BtnCancelar")->isEnabled());
    // close() returns false when the dialog ignores its close event.
    QVERIFY(!form.close());
    QTest::keyClick(&form, Qt::Key_Escape);
    form.reject();
    QVERIFY(form.isVisible());
}

// The fixed day the fake clock reports; the dated name below ends with it in year-month-day form.
const QDate kToday(2024, 3, 5);
const QString kDatedName = QStringLiteral("Backup Tovik Passwords 1.60 2024-03-05.bck");
const QString kUndatedName = QStringLiteral("Backup Tovik Passwords 1.60.bck");

} // namespace

// The backup and restore dialogs: what they show from the options, what they let the user do,
// and that they refuse to close while working. The procedures behind them have their own suite.
class TestBackupWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void backupDialogShowsTheOptions_data();
    void backupDialogShowsTheOptions();
    void backupNameFollowsTheChoice();
    void acceptNeedsAText_data();
    void acceptNeedsAText();
    void backupFolderBrowser();
    void restoreDialogShowsTheOptions_data();
    void restoreDialogShowsTheOptions();
    void restoreFileChooser();
    void entryPointsShowModally();
    void backupThroughTheDialog();
    void declinedFolderKeepsTheBackupDialogOpen();
    void restoreThroughTheDialog();
    void refusedArchiveKeepsTheRestoreDialogOpen();

private:
    // A subfolder of the data fixture; tests that need it on disk create it themselves with
    // mkpath.
    QString backupFolder() const { return m_data->path(QStringLiteral("backups")); }
    void openModule();
    int mainRows() const;

    // Recreated in init(), so every test starts from an untouched data folder.
    std::unique_ptr<test::DataFolderFixture> m_data;
    // Not owned; set only by openModule() and cleared in cleanup().
    TFormModuloDatos* m_module = nullptr;
    // Reset in init() as well, because backupNameFollowsTheChoice moves it forward a day.
    test::FakeClock m_clock{QDateTime(kToday, QTime(10, 30))};
    // Installs m_clock as the Clock service for as long as the scope object lives.
    std::unique_ptr<ScopedService<Clock>> m_clockScope;
};

void TestBackupWindows::init() {
    m_data = std::make_unique<test::DataFolderFixture>(QStringLiteral("data"));
    QVERIFY(m_data->isValid());
    // Undoes any time change a previous test made before the clock is installed again.
    m_clock.set(QDateTime(kToday, QTime(10, 30)));
    m_clockScope = std::make_unique<ScopedService<Clock>>(m_clock);
}

void TestBackupWindows::cleanup() {
    m_module = nullptr;
    // The clock scope goes before the fixture, reversing the order init() set them up in.
    m_clockScope.reset();
    m_data.reset();
}

void TestBackupWindows::openModule() {
    QVERIFY(m_data->openModule());
    m_module = m_data->module();
}

// Reads the row count of the main table in the database folder, opened with the built-in table
// key; it returns -1 when the facts can't be read, so a check such as rows > 0 then fails.
int TestBackupWindows::mainRows() const {
    auto facts =
        engine::readTableFacts(Directorio_Bases_Datos(), kBdPpal, {builtinTableKey().view()});
    return facts ? int(facts->rows) : -1;
}

// Each row gives the options to store and what the dialog must show: stored is the saved naming
// choice, choice the button expected checked, lastText the relative part of the last-backup label,
// and picture an optional screenshot name.
void TestBackupWindows::backupDialogShowsTheOptions_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("password");
    QTest::addColumn<QDate>("lastBackup");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<QString>("picture");

    QTest::newRow("no folder, no password, never a backup")
        << "" << false << QDate() << true << 0 << 0 << "No backup available"
        << "";
    // The last backup is 2024-02-29 and today is 2024-03-05: 2024 is a leap year, so counting 1 to
    // 5 March gives "5 days ago".
    QTest::newRow("password, remembered choice without the date")
        << "/home/ana/Backups" << true << QDate(2024, 2, 29) << true << 1 << 1 << "5 days ago"
        << "form_hacer_backup.png";
    // With window settings not remembered, the stored choice 1 is ignored and the dated button 0
    // is checked.
    QTest::newRow("choice not remembered: always with the date")
        << "/home/ana/Backups" << false << kToday << false << 1 << 0 << "today"
        << "";
    // A folder made only of blanks leaves Accept disabled and the focus in the edit, like an empty
    // one.
    QTest::newRow("a folder of blanks is no folder")
        << "   " << true << QDate() << true << 0 << 0 << "No backup available"
        << "";
}

void TestBackupWindows::backupDialogShowsTheOptions() {
    QFETCH(QString, folder);
    QFETCH(bool, password);
    QFETCH(QDate, lastBackup);
    QFETCH(bool, remember);
    QFETCH(int, stored);
    QFETCH(int, choice);
    QFETCH(QString, lastText);
    QFETCH(QString, picture);

    optionsRecord().set(opt::sDirBackup, folder);
    optionsRecord().set(opt::fHayClave, password);
    // With no valid date, 0.0 is stored, and the label then reads "No backup available".
    optionsRecord().set(opt::dFechaUltimoBackup,
                        lastBackup.isValid() ? toDayNumber(QDateTime(lastBackup, QTime(9, 0)))
                                             : 0.0);
    optionsRecord().set(opt::fParamVentanas, remember);
    optionsRecord().set(opt::iNombreFichBackup, quint8(stored));

    TFormHacerBackup form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Realizar una copia de seguridad"));
    QCOMPARE(form.property("helpContext").toInt(), 420);
    auto* edit = part<QLineEdit>(form, "edDirBackup");
    auto* accept = part<QPushButton>(form, "BtnAceptar");
    QCOMPARE(edit->text(), folder);
    QCOMPARE(checkedNamingItem(form), choice);
    // The name label shows the undated name only when button 1 is checked.
    QCOMPARE(part<QLabel>(form, "LblNombreFich")->text(), choice == 1 ? kUndatedName : kDatedName);
    QCOMPARE(part<QLabel>(form, "LblCandado")->text(),
             password ? QStringLiteral("The backup will be protected with the current password")
                      : QStringLiteral("The backup will be unprotected"));
    QVERIFY(!part<QLabel>(form, "ImgCandado")->pixmap().isNull());
    // A known date is shown as the long date, two spaces, then the relative text in parentheses;
    // with no date, only the text.
    const QString expectedLast =
        lastBackup.isValid() ? Fecha_Larga_Dia(lastBackup) + QStringLiteral("  (%1)").arg(lastText)
                             : lastText;
    QCOMPARE(part<QLabel>(form, "LblFechaUltBackup")->text(), expectedLast);
    QCOMPARE(part<QToolButton>(form, "BtnDirBackup")->toolTip(),
             QStringLiteral("Select a directory"));
    // The volume spin starts at 0, and chosenVolumeSize() reports 0 for it as well.
    QCOMPARE(part<QSpinBox>(form, "spVolumen")->value(), 0);
    QCOMPARE(form.chosenVolumeSize(), 0);
    QCOMPARE(form.ProgressBar(), part<QProgressBar>(form, "ProgressBar"));
    QVERIFY(part<QPushButton>(form, "BtnCancelar"));

    // Blanks don't count as a folder: Accept is enabled and takes the focus only for a non-blank
    // folder, and otherwise the focus stays in the edit.
    const bool hasFolder = !folder.trimmed().isEmpty();
    QCOMPARE(accept->isEnabled(), hasFolder);
    QCOMPARE(QApplication::focusWidget(), hasFolder ? static_cast<QWidget*>(accept) : edit);
    // A screenshot is saved only for the rows that name a picture.
    if (!picture.isEmpty())
        QVERIFY(form.grab().save(test::outputPath(picture), "PNG"));
    QCOMPARE(m_data->dialogs.count(), 0);
}

// The form is never shown here; the label and path still update when a naming button is clicked.
void TestBackupWindows::backupNameFollowsTheChoice() {
    optionsRecord().set(opt::sDirBackup, m_data->path());
    TFormHacerBackup form;
    auto* label = part<QLabel>(form, "LblNombreFich");
    QCOMPARE(label->text(), kDatedName);
    // chosenArchivePath() joins the folder from the edit with the name in the label.
    QCOMPARE(form.chosenArchivePath(), QDir(m_data->path()).filePath(kDatedName));

    namingItem(form, 1)->click();
    QCOMPARE(label->text(), kUndatedName);
    QCOMPARE(form.chosenArchivePath(), QDir(m_data->path()).filePath(kUndatedName));
    namingItem(form, 0)->click();
    QCOMPARE(label->text(), kDatedName);

    // The next day gives the next name once the dialog recomputes it.
    m_clock.set(QDateTime(kToday.addDays(1), QTime(0, 5)));
    namingItem(form, 1)->click();
    namingItem(form, 0)->click();
    QCOMPARE(label->text(), QStringLiteral("Backup Tovik Passwords 1.60 2024-03-06.bck"));

    // The naming choice is stored only when a backup is made.
    QCOMPARE(optionsRecord().get(opt::iNombreFichBackup), quint8(0));

    auto* volume = part<QSpinBox>(form, "spVolumen");
    volume->setValue(5);
    // A spin value of 5 gives 5000000, so each step of the spin is worth 1,000,000.
    QCOMPARE(form.chosenVolumeSize(), 5000000);
    volume->setValue(volume->maximum());
    QVERIFY(form.chosenVolumeSize() > 0); // the largest choice still fits the archive's 32 bits
}

// For both dialogs, Accept follows whether the edit holds text other than blanks; blanks are
// checked only for the backup folder.
void TestBackupWindows::acceptNeedsAText_data() {
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("backup, empty") << false << "" << false;
    QTest::newRow("backup, blanks") << false << "  " << false;
    QTest::newRow("backup, a folder") << false << "/tmp" << true;
    QTest::newRow("restore, empty") << true << "" << false;
    QTest::newRow("restore, a file") << true << "a.bck" << true;
}

void TestBackupWindows::acceptNeedsAText() {
    QFETCH(bool, restore);
    QFETCH(QString, text);
    QFETCH(bool, enabled);

    // Either dialog is held as a QDialog, since the steps that follow are the same for both.
    std::unique_ptr<QDialog> form;
    if (restore)
        form = std::make_unique<TFormRestaurarBackup>();
    else
        form = std::make_unique<TFormHacerBackup>();
    auto* edit = part<QLineEdit>(*form, restore ? "edFichBackup" : "edDirBackup");
    auto* accept = part<QPushButton>(*form, "BtnAceptar");
    // Typed, then taken away again: the button follows every change.
    QTest::keyClicks(edit, QStringLiteral("x"));
    QVERIFY(accept->isEnabled());
    // clear() changes the text too, so the button is disabled again without any typing.
    edit->clear();
    QVERIFY(!accept->isEnabled());
    QTest::keyClicks(edit, text);
    QCOMPARE(accept->isEnabled(), enabled);
}

// The folder browser is replaced by a lambda that records its parent, title and start folder and
// returns answer; the stored folder exists, so the first browse starts there.
void TestBackupWindows::backupFolderBrowser() {
    QVERIFY(QDir().mkpath(backupFolder()));
    optionsRecord().set(opt::sDirBackup, backupFolder());
    TFormHacerBackup form;
    QStringList titles;
    QStringList starts;
    QList<QWidget*> owners;
    QString answer = QStringLiteral("/media/usb/copias");
    form.Elegir_Carpeta = [&](QWidget* parent, const QString& title, const QString& start) {
        owners.append(parent);
        titles.append(title);
        starts.append(start);
        return answer;
    };
    auto* edit = part<QLineEdit>(form, "edDirBackup");

    QTest::mouseClick(part<QToolButton>(form, "BtnDirBackup"), Qt::LeftButton);
    QCOMPARE(edit->text(), answer);
    QCOMPARE(titles,
             QStringList{QStringLiteral("Select the destination directory for the backup file")});
    // The start folder is passed with a trailing "/".
    QCOMPARE(starts.last(), backupFolder() + QStringLiteral("/"));
    QCOMPARE(owners, QList<QWidget*>{&form});

    // The chosen folder does not exist: the browser starts at the stored one. Cancelling it
    // (an empty answer) keeps the text.
    answer.clear();
    // A double click on the edit opens the same browser as the tool button.
    QTest::mouseDClick(edit, Qt::LeftButton);
    QCOMPARE(titles.size(), 2);
    QCOMPARE(starts.last(), backupFolder() + QStringLiteral("/"));
    QCOMPARE(edit->text(), QStringLiteral("/media/usb/copias"));

    // An existing folder in the edit is where it starts.
    edit->setText(m_data->path());
    QTest::mouseDClick(edit, Qt::LeftButton);
    QCOMPARE(starts.last(), m_data->path() + QStringLiteral("/"));
}

// naming picks which name the dialog derives for the latest archive, existing is the file actually
// written to the backup folder, and proposed says whether the edit comes prefilled with it.
void TestBackupWindows::restoreDialogShowsTheOptions_data() {
    QTest::addColumn<QDate>("lastBackup");
    QTest::addColumn<int>("naming");
    QTest::addColumn<QString>("existing"); // the archive in the backup folder, if any
    QTest::addColumn<bool>("proposed");
    QTest::addColumn<QString>("picture");

    QTest::newRow("never a backup") << QDate() << 0 << "" << false << "";
    QTest::newRow("the latest archive, dated")
        << QDate(2024, 3, 1) << 0 << "Backup Tovik Passwords 1.60 2024-03-01.bck" << true
        << "form_restaurar_backup.png";
    QTest::newRow("the latest archive, undated")
        << QDate(2024, 3, 1) << 1 << "Backup Tovik Passwords 1.60.bck" << true << "";
    // The derived name carries 2024-03-01 while the file on disk is dated 2024-02-01, so nothing
    // matches and nothing is proposed.
    QTest::newRow("the latest archive is gone")
        << QDate(2024, 3, 1) << 0 << "Backup Tovik Passwords 1.60 2024-02-01.bck" << false << "";
    // With no recorded backup, nothing is proposed, even though a file with the undated name
    // exists.
    QTest::newRow("never a backup, an archive lying there")
        << QDate() << 1 << "Backup Tovik Passwords 1.60.bck" << false << "";
}

void TestBackupWindows::restoreDialogShowsTheOptions() {
    QFETCH(QDate, lastBackup);
    QFETCH(int, naming);
    QFETCH(QString, existing);
    QFETCH(bool, proposed);
    QFETCH(QString, picture);

    QVERIFY(QDir().mkpath(backupFolder()));
    const QString archive = QDir(backupFolder()).filePath(existing);
    if (!existing.isEmpty())
        QVERIFY(test::writeFile(archive, "archive"));
    optionsRecord().set(opt::sDirBackup, backupFolder());
    optionsRecord().set(opt::iNombreFichBackup, quint8(naming));
    // Stored at 22:15, yet 1 March to 5 March still reads "4 days ago", as the expected label
    // below shows.
    optionsRecord().set(opt::dFechaUltimoBackup,
                        lastBackup.isValid() ? toDayNumber(QDateTime(lastBackup, QTime(22, 15)))
                                             : 0.0);
    // The highlight colour set here must appear as the text colour of the last-backup label.
    optionsRecord().set(opt::cTextoResaltado, colourOf(200, 20, 40));

    TFormRestaurarBackup form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Restaurar una copia de seguridad"));
    QCOMPARE(form.property("helpContext").toInt(), 430);
    QCOMPARE(part<QLabel>(form, "LblInfo")->text(),
             QStringLiteral("Warning: if you restore a backup, the current information of the "
                            "program will be replaced by the information contained in the backup "
                            "file.\n\nBe sure to restore the most recent data."));
    auto* last = part<QLabel>(form, "LblFechaUltBackup");
    QCOMPARE(last->text(), lastBackup.isValid()
                               ? Fecha_Larga_Dia(lastBackup) + QStringLiteral("  (4 days ago)")
                               : QStringLiteral("No backup available"));
    QCOMPARE(last->palette().color(QPalette::WindowText), QColor(200, 20, 40));

    auto* edit = part<QLineEdit>(form, "edFichBackup");
    auto* accept = part<QPushButton>(form, "BtnAceptar");
    QCOMPARE(accept->text(), QStringLiteral("&Restaurar"));
    // A proposed path is shown with native separators, and the cursor sits at its end with no
    // selection.
    QCOMPARE(edit->text(), proposed ? QDir::toNativeSeparators(archive) : QString());
    QCOMPARE(edit->cursorPosition(), int(edit->text().size()));
    QVERIFY(!edit->hasSelectedText());
    QCOMPARE(accept->isEnabled(), proposed);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
    QCOMPARE(part<QToolButton>(form, "BtnDirBackup")->toolTip(),
             QStringLiteral("Buscar copia de seguridad"));
    if (!picture.isEmpty())
        QVERIFY(form.grab().save(test::outputPath(picture), "PNG"));
    // No restore has been tried yet, so there is no outcome.
    QVERIFY(!form.lastOutcome());
    QCOMPARE(m_data->dialogs.count(), 0);
}

// The file chooser is replaced by a lambda that records each request and returns answer; the
// answer's folder does not exist during the first click.
void TestBackupWindows::restoreFileChooser() {
    QVERIFY(QDir().mkpath(backupFolder()));
    optionsRecord().set(opt::sDirBackup, backupFolder());
    TFormRestaurarBackup form;
    QList<TFormRestaurarBackup::FileRequest> requests;
    QString answer = m_data->path(QStringLiteral("elsewhere/old.bck"));
    form.chooseFile = [&](QWidget*, const TFormRestaurarBackup::FileRequest& request) {
        requests.append(request);
        return answer;
    };
    auto* edit = part<QLineEdit>(form, "edFichBackup");
    auto* accept = part<QPushButton>(form, "BtnAceptar");
    QVERIFY(!accept->isEnabled());

    // An empty edit: the chooser starts in the backup folder.
    QTest::mouseClick(part<QToolButton>(form, "BtnDirBackup"), Qt::LeftButton);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].title, QStringLiteral("Select the backup file to restore"));
    QCOMPARE(requests[0].filter, QStringLiteral("Backup Tovik Passwords (*.bck)"));
    QCOMPARE(requests[0].defaultSuffix, QStringLiteral(".bck"));
    QCOMPARE(requests[0].folder, backupFolder() + QStringLiteral("/"));
    QCOMPARE(edit->text(), answer);
    QCOMPARE(edit->cursorPosition(), int(answer.size()));
    QVERIFY(accept->isEnabled());

    // With a file in the edit it starts in that file's folder (when there is one); cancelling
    // keeps the text.
    QVERIFY(QDir().mkpath(m_data->path(QStringLiteral("elsewhere"))));
    answer.clear();
    QTest::mouseDClick(edit, Qt::LeftButton);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[1].folder, m_data->path(QStringLiteral("elsewhere")) + QStringLiteral("/"));
    QCOMPARE(edit->text(), m_data->path(QStringLiteral("elsewhere/old.bck")));

    // A bare or relative name names no folder: the chooser opens in the backup folder, not in
    // the working folder of the program (the data folder).
    QVERIFY(QDir::setCurrent(m_data->path()));
    for (const QString& typed : {kDatedName, QStringLiteral("elsewhere/old.bck")}) {
        edit->setText(typed);
        QTest::mouseClick(part<QToolButton>(form, "BtnDirBackup"), Qt::LeftButton);
        QCOMPARE(requests.last().folder, backupFolder() + QStringLiteral("/"));
    }
}

// Both are shown modally over the given window and give back how they closed.
void TestBackupWindows::entryPointsShowModally() {
    QStringList shown;
    // The zero timer fires once the modal dialog's event loop is running; it records the dialog's
    // object name and presses its Cancel button.
    const auto cancelWhenShown = [&] {
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            shown.append(modal->objectName());
            QTest::mouseClick(part<QPushButton>(*modal, "BtnCancelar"), Qt::LeftButton);
        });
    };
    // A watchdog: any modal dialog still open after five seconds is closed, so a missed cancel
    // cannot hang the run.
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    cancelWhenShown();
    // A cancelled backup returns false; runRestoreDialog is given no owner window or module.
    QVERIFY(!Hacer_Backup());
    cancelWhenShown();
    QVERIFY(!runRestoreDialog(nullptr, nullptr));
    QCOMPARE(shown, (QStringList{QStringLiteral("FormHacerBackup"),
                                 QStringLiteral("FormRestaurarBackup")}));
    QCOMPARE(m_data->dialogs.count(), 0);
}

void TestBackupWindows::backupThroughTheDialog() {
    openModule();
    optionsStore().markLoaded(); // so that the options file is written
    optionsRecord().set(opt::sDirBackup, backupFolder());
    optionsRecord().set(opt::fParamVentanas, true);
    optionsRecord().set(opt::iNombreFichBackup, quint8(0));

    TFormHacerBackup* running = nullptr;
    int modulesClosed = 0;
    // Called by the module-closing hook while the backup works, so it checks the refusal to close
    // at that moment, and the count proves the hook ran exactly once.
    const auto whileBusy = [&] {
        ++modulesClosed;
        checkRefusesToClose(*running);
    };
    // Kept alive for the whole test, so that the hook is in place when Accept is pressed.
    const test::ClosingModuleWindows modules(whileBusy);
    TFormHacerBackup form(m_module);
    running = &form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The undated choice is made here, and it must end up stored as 1.
    namingItem(form, 1)->click();
    // Another folder than the one of the options is chosen in the dialog.
    const QString otherFolder = m_data->path(QStringLiteral("chosen backups"));
    part<QLineEdit>(form, "edDirBackup")->setText(otherFolder);
    // The queued answer says yes to the prompt that asks whether to create the missing folder.
    m_data->dialogs.answer(true); // create the folder
    // The backup has finished by the time the click returns: the dialog is hidden, accepted and no
    // longer busy.
    QTest::mouseClick(part<QPushButton>(form, "BtnAceptar"), Qt::LeftButton);

    QCOMPARE(modulesClosed, 1);
    QVERIFY(!form.isBusy());
    QVERIFY(form.workDone());
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // The messages use \r as the line break, and the folder appears with native separators.
    QCOMPARE(m_data->dialogs.texts(),
             (QStringList{QStringLiteral("The following directory does not exist:\r%1\r\rDo you "
                                         "want to create it?")
                              .arg(QDir::toNativeSeparators(otherFolder)),
                          QStringLiteral("The backup operation has finished successfully")}));
    const QString archive = QDir(otherFolder).filePath(kUndatedName);
    QVERIFY(QFileInfo(archive).isFile());
    QCOMPARE(form.ProgressBar()->value(), 100);
    QCOMPARE(optionsRecord().get(opt::iNombreFichBackup), quint8(1));
    QCOMPARE(fromDayNumber(optionsRecord().get(opt::dFechaUltimoBackup)).date(), kToday);
    QVERIFY(QFileInfo::exists(Ruta_Opciones()));
    // The folder written to becomes the folder of backups, where the restore looks.
    QCOMPARE(optionsRecord().get(opt::sDirBackup), otherFolder);
    // A restore dialog built without showing already proposes the archive just written in the new
    // folder.
    TFormRestaurarBackup restore(m_module);
    QCOMPARE(part<QLineEdit>(restore, "edFichBackup")->text(), QDir::toNativeSeparators(archive));
    QVERIFY(m_module->TblBlobs.isOpen()); // the tables are open again

    // The archive is one of ours.
    TBackupFile reader;
    QString title;
    QVERIFY(reader.GetArchiveInfo(archive, nullptr, title));
    QVERIFY(isProgramArchiveTitle(decipherArchiveTitle(title)));
}

void TestBackupWindows::declinedFolderKeepsTheBackupDialogOpen() {
    optionsRecord().set(opt::sDirBackup, backupFolder());
    bool modulesClosed = false;
    const test::ClosingModuleWindows modules([&] { modulesClosed = true; });
    TFormHacerBackup form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The queued answer declines creating the folder, so nothing is written and the dialog stays
    // usable.
    m_data->dialogs.answer(false); // do not create the folder
    QTest::mouseClick(part<QPushButton>(form, "BtnAceptar"), Qt::LeftButton);

    QCOMPARE(m_data->dialogs.count(), 1);
    QVERIFY(m_data->dialogs.last().defaultIsOther);
    QVERIFY(form.isVisible());
    QVERIFY(!form.workDone());
    QVERIFY(!modulesClosed);
    // The backup folder was never created on disk.
    QVERIFY(!QFileInfo::exists(backupFolder()));
    QVERIFY(part<QPushButton>(form, "BtnAceptar")->isEnabled());
    QVERIFY(part<QPushButton>(form, "BtnCancelar")->isEnabled());
    // Not busy, so close() succeeds.
    QVERIFY(form.close());
}

void TestBackupWindows::restoreThroughTheDialog() {
    openModule();
    // The title inside an archive is its file name, which must name it a backup of ours.
    const QString archive = backupArchivePath(m_data->path(), true, kToday);
    // An archive of the current data is made first, with no extra options.
    QVERIFY(performBackup(m_module, archive, {}));
    const int rows = mainRows();
    QVERIFY(rows > 0);
    {
        engine::Table records(m_module->DbBds, kBdPpal);
        QVERIFY(records.open().ok());
        QVERIFY(records.remove().ok());
    }
    QCOMPARE(mainRows(), rows - 1);
    // The messages from the backup above are dropped, so that only the restore's messages are
    // compared.
    m_data->dialogs.clear();

    TFormRestaurarBackup* running = nullptr;
    int modulesClosed = 0;
    const auto whileBusy = [&] {
        ++modulesClosed;
        checkRefusesToClose(*running);
    };
    const test::ClosingModuleWindows modules(whileBusy);
    TFormRestaurarBackup form(m_module);
    running = &form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    part<QLineEdit>(form, "edFichBackup")->setText(archive);
    // Answers yes to the confirmation that restoring starts now.
    m_data->dialogs.answer(true); // start restoring now
    QTest::mouseClick(part<QPushButton>(form, "BtnAceptar"), Qt::LeftButton);

    QCOMPARE(modulesClosed, 1);
    QCOMPARE(form.lastOutcome(), std::optional(RestoreOutcome::Restored));
    QVERIFY(!form.isBusy());
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(m_data->dialogs.texts(),
             (QStringList{QStringLiteral("This backup is going to be restored\r%1\r\rDo you want "
                                         "to start restoring now?")
                              .arg(QDir::toNativeSeparators(archive)),
                          QStringLiteral("The restore operation has finished successfully")}));
    QCOMPARE(form.ProgressBar()->value(), 100);
    // The removed row is back, since the tables now come from the archive.
    QCOMPARE(mainRows(), rows);
    QVERIFY(m_data->entry.captions.isEmpty());
}

// Two failing choices in a row: the dialog reports each one and stays open and usable.
void TestBackupWindows::refusedArchiveKeepsTheRestoreDialogOpen() {
    const QString notOurs = m_data->path(QStringLiteral("other.bck"));
    // 64 'x' bytes make a file with the archive extension that is not an archive of this program.
    QVERIFY(test::writeFile(notOurs, QByteArray(64, 'x')));
    bool modulesClosed = false;
    const test::ClosingModuleWindows modules([&] { modulesClosed = true; });
    TFormRestaurarBackup form(nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* edit = part<QLineEdit>(form, "edFichBackup");
    edit->setText(notOurs);
    QTest::mouseClick(part<QPushButton>(form, "BtnAceptar"), Qt::LeftButton);

    QCOMPARE(form.lastOutcome(), std::optional(RestoreOutcome::NotABackup));
    QVERIFY(m_data->dialogs.texts().contains(
        QStringLiteral("The selected file is not a backup of this program")));
    QVERIFY(!modulesClosed);
    QVERIFY(form.isVisible());
    QVERIFY(!form.isBusy());
    QVERIFY(part<QPushButton>(form, "BtnAceptar")->isEnabled());
    QVERIFY(part<QPushButton>(form, "BtnCancelar")->isEnabled());
    QCOMPARE(edit->text(), notOurs);

    // Another choice can follow at once: a file that is not there.
    m_data->dialogs.clear();
    // A path that doesn't exist gives NotFound and exactly one message.
    edit->setText(m_data->path(QStringLiteral("missing.bck")));
    QTest::mouseClick(part<QPushButton>(form, "BtnAceptar"), Qt::LeftButton);
    QCOMPARE(form.lastOutcome(), std::optional(RestoreOutcome::NotFound));
    QCOMPARE(m_data->dialogs.texts(), QStringList{QStringLiteral("The backup file does no exist")});
    QVERIFY(form.isVisible());
    QVERIFY(form.close());
}

QTEST_MAIN(TestBackupWindows)
#include "tst_backup_windows.moc"
