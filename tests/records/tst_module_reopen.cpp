// Work that closes the module windows so that the tables can change (a backup, a restore, a new
// program password) opens them again once it is over, on the record that was current.
#include "backup/backup_names.h"
#include "backup/backup_procedure.h"
#include "engine/query.h"
#include "records_program.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "shell/form_opciones_dialog.h"
#include "util/system_services.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace tovik;
using test::Program;

namespace {

// Each kind of work is started from its own command of the main window.
enum class Work { Backup, Restore, Password };

// Answers the new-password prompt with a fixed password, so the options path can set one with no
// one typing.
class ScriptedNewPassword final : public NewPasswordEntry {
public:
    std::optional<SecretBytes> ask() override { return secretUtf8(QStringLiteral("Nueva123")); }
};

// Runs the steps on the modal dialog of the work once it is up.
void onceModal(std::function<void(QWidget&)> steps) {
    // A zero-delay timer fires only once the event loop turns, which is inside the modal loop the
    // command starts; if no modal window is up then, the steps are skipped.
    QTimer::singleShot(0, [steps] {
        if (QWidget* modal = QApplication::activeModalWidget())
            steps(*modal);
    });
}

// Presses the dialog's OK button, found by its object name.
void clickAccept(QWidget& dialog) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("BtnAceptar")), Qt::LeftButton);
}

} // namespace

Q_DECLARE_METATYPE(Work)

class TestModuleReopen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordsComeBackOnTheirRecord_data();
    void recordsComeBackOnTheirRecord();
};

void TestModuleReopen::recordsComeBackOnTheirRecord_data() {
    QTest::addColumn<Work>("work");
    QTest::newRow("backup") << Work::Backup;
    QTest::newRow("restore") << Work::Restore;
    QTest::newRow("program password") << Work::Password;
}

void TestModuleReopen::recordsComeBackOnTheirRecord() {
    QFETCH(Work, work);
    Program program;
    QVERIFY(program.ok);
    optionsRecord().set(opt::iNumArranques, 1);
    const QString archive =
        backupArchivePath(program.fixture.path(), true, currentDateTime().date());
    // The restore row needs an archive on disk, so the backup is written at that path before the
    // program starts.
    if (work == Work::Restore)
        QVERIFY(performBackup(program.fixture.module(), archive, {}));
    QVERIFY(program.start());
    QVERIFY(program.records());
    engine::Query& records = program.module().QryPpal;
    QVERIFY(records.recordCount() > 1);
    // The last record is made current, so coming back on the first record would fail the final
    // check.
    records.last();
    const qint64 current = records.value(u"Id").toLongLong();
    program.fixture.dialogs.clear();

    ScriptedNewPassword newPassword;
    // Installed for the rest of the test and taken out when the scope ends.
    const ScopedService<NewPasswordEntry> newPasswordScope(newPassword);
    const char* command = "AccBackup";
    switch (work) {
    case Work::Backup:
        optionsRecord().set(opt::sDirBackup, program.fixture.path(QStringLiteral("backups")));
        program.fixture.dialogs.answer(true); // create the folder
        onceModal(clickAccept);
        break;
    case Work::Restore:
        command = "AccRestore";
        program.fixture.dialogs.answer(true); // start restoring now
        onceModal([&](QWidget& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("edFichBackup"))->setText(archive);
            clickAccept(dialog);
        });
        break;
    case Work::Password:
        command = "AccOpciones";
        program.fixture.dialogs.answer(false); // the security question
        onceModal([](QWidget& dialog) {
            auto* options = qobject_cast<TFormOpciones*>(&dialog);
            if (!options)
                return;
            options->BtnPasswordClick();
            options->BtnAceptarClick();
        });
        break;
    }
    // Triggering blocks in the work's modal dialog until the queued steps accept it.
    program.window->findChild<QAction*>(QLatin1String(command))->trigger();

    QVERIFY(!QApplication::activeModalWidget());
    // A program password exists afterwards only in the password row.
    QCOMPARE(work == Work::Password, Hay_Password_Programa());
    TFormBdPpal* reopened = program.records();
    QVERIFY(reopened);
    // QTRY_COMPARE keeps processing events until the reopened window is the active module.
    QTRY_COMPARE(Modulo_Activo(), reopened);
    // The same query object is open again and back on the Id taken before the work.
    QVERIFY(records.isOpen());
    QCOMPARE(records.value(u"Id").toLongLong(), current);
    // The password is removed so that it does not stay set after this row.
    if (work == Work::Password)
        Quitar_Password();
}

QTEST_MAIN(TestModuleReopen)
#include "tst_module_reopen.moc"
