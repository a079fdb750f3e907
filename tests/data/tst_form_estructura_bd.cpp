/*
 * Tests the window shown while the databases are upgraded: its caption, text, bar and cursor for
 * each kind of upgrade, and that a real upgrade run by Actualizar_Estructura_Bases_Datos opens it
 * once and drives it to the end. WatchedUpgradeProgress wraps a WidgetUpgradeProgress, passes
 * every call on to it and records after each call what the window then shows. It is installed as
 * the UpgradeProgress service for the upgrade. init makes a fresh DataFolderFixture for each test
 * function and cleanup drops it, so no folder, cursor state or recorded dialog carries over.
 */
#include "data/catalogue.h"
#include "data/form_estructura_bd.h"
#include "data/initial_database.h"
#include "data/maintenance.h"
#include "data_fixture.h"
#include "engine/session.h"
#include "engine/sqlite_handle.h"
#include "engine/table_maintenance.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "test_support.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

// Finds a child widget of the form by type and object name; it is null when none matches, so a
// renamed widget makes the check that uses it fail.
template <class T>
T* part(const QWidget& form, const char* name) {
    return form.findChild<T*>(QLatin1String(name));
}

// The desktop window, watched: what each upgrade opened, and how far its bar went while shown.
class WatchedUpgradeProgress final : public UpgradeProgress {
public:
    // One entry for each start: the caption and bar maximum the window showed once opened, how
    // many advance calls followed, and the bar's value at the last call.
    struct Shown {
        QString caption;
        int maximum = 0;
        int steps = 0;
        int lastValue = 0;
    };
    QList<Shown> shown;
    // Turns false for good if the window was missing or hidden after any start, advance or
    // setPosition.
    bool alwaysVisible = true;

    void start(UpgradeKind kind, int maximum) override {
        m_window.start(kind, maximum);
        // Read back from the window rather than from the arguments, so the test sees what was
        // really shown. steps and lastValue begin at zero.
        shown.append({m_window.form()->windowTitle(), m_window.form()->BarraProgreso()->maximum()});
        note();
    }
    void advance(int steps) override {
        m_window.advance(steps);
        // Counts calls, not the step sizes passed. advance and setPosition expect start to have
        // run first, since they use shown.last().
        ++shown.last().steps;
        note();
    }
    void setPosition(int position) override {
        m_window.setPosition(position);
        note();
    }
    // Not noted: the window is gone after finish, which open() reports.
    void finish() override { m_window.finish(); }
    bool open() const { return m_window.form() != nullptr; }

private:
    // A missing form only clears alwaysVisible; lastValue is updated only while the form exists.
    void note() {
        TFormEstructuraBd* form = m_window.form();
        alwaysVisible = alwaysVisible && form && form->isVisible();
        if (form)
            shown.last().lastValue = form->BarraProgreso()->value();
    }
    WidgetUpgradeProgress m_window;
};

} // namespace

class TestFormEstructuraBd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void windowOfEachUpgrade_data();
    void windowOfEachUpgrade();
    void upgradesShowTheWindow_data();
    void upgradesShowTheWindow();

private:
    QString folder() const { return m_data->folder(); }

    std::unique_ptr<test::DataFolderFixture> m_data;
};

void TestFormEstructuraBd::init() {
    m_data = std::make_unique<test::DataFolderFixture>();
}

void TestFormEstructuraBd::cleanup() {
    m_data.reset();
}

void TestFormEstructuraBd::windowOfEachUpgrade_data() {
    QTest::addColumn<UpgradeKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("picture");
    QTest::newRow("data version") << UpgradeKind::DataVersion
                                  << Titulo_Programa() + QStringLiteral(", upgrading data version")
                                  << "form_estructura_bd_version.png";
    QTest::newRow("data structure")
        << UpgradeKind::DataStructure
        << Titulo_Programa() + QStringLiteral(", upgrading data structure")
        << "form_estructura_bd_structure.png";
}

void TestFormEstructuraBd::windowOfEachUpgrade() {
    QFETCH(UpgradeKind, kind);
    QFETCH(QString, caption);
    QFETCH(QString, picture);

    // A maximum of 4 gives the bar range 0 to 4 checked below.
    WidgetUpgradeProgress progress;
    progress.start(kind, 4);
    TFormEstructuraBd* form = progress.form();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(part<QLabel>(*form, "LblInfo")->text(),
             QStringLiteral("This process is upgrading the structure of your databases to adapt "
                            "them to the new format used by this version of the program.\n\n"
                            "Please, wait a moment..."));
    auto* bar = part<QProgressBar>(*form, "BarraProgreso");
    QCOMPARE(bar, form->BarraProgreso());
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 4);
    QCOMPARE(bar->value(), 0);
    QVERIFY(!(form->windowFlags() & Qt::WindowCloseButtonHint));
    // Opening the window sets the busy cursor; finish must set it back.
    QCOMPARE(m_data->cursor.current(), CursorShape::Busy);

    progress.advance(1);
    QCOMPARE(bar->value(), 1);
    // Only the upgrade closes it.
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    // The image is saved to look at, not compared.
    QVERIFY(form->grab().save(test::outputPath(picture), "PNG"));
    // From 1, nine more steps would reach 10; the bar stops at its maximum of 4.
    progress.advance(9);
    QCOMPARE(bar->value(), 4); // never beyond the end

    progress.finish();
    // After finish there is no form left to reach.
    QVERIFY(!progress.form());
    QCOMPARE(m_data->cursor.current(), CursorShape::Default);
}

void TestFormEstructuraBd::upgradesShowTheWindow_data() {
    QTest::addColumn<QString>("makeOlder");
    QTest::addColumn<bool>("structure");
    // A main table at user version 0: one step of the data-structure upgrade.
    QTest::newRow("user version 0")
        << QStringLiteral("UPDATE t._tovik_meta SET value = '0' WHERE key = 'user_major'") << true;
    // Tables in another locale than the system's: every table converted, one step each.
    QTest::newRow("another locale")
        << QStringLiteral("UPDATE t._tovik_meta SET value = 'Another' WHERE key = 'locale'")
        << false;
}

void TestFormEstructuraBd::upgradesShowTheWindow() {
    QFETCH(QString, makeOlder);
    QFETCH(bool, structure);
    QVERIFY(m_data->createInitialTables().ok());
    // Every .dat file of the folder, sorted by name.
    const QStringList tables =
        QDir(folder()).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    // More than three tables, so the locale row's step count cannot be mistaken for the structure
    // row's single step.
    QVERIFY(tables.size() > 3);
    // For the structure row only BdPpal is made older, so the upgrade has exactly one table to
    // work on.
    for (const QString& table : tables) {
        if (structure && table != QStringLiteral("BdPpal.dat"))
            continue;
        QVERIFY(test::runOnTable(QDir(folder()).filePath(table), makeOlder).ok());
    }
    WatchedUpgradeProgress watched;
    // Installed for the rest of the test, so the upgrade reports to the watched window.
    ScopedService<UpgradeProgress> installed(watched);

    QVERIFY(Actualizar_Estructura_Bases_Datos(folder(), false, true));

    // One window for the whole upgrade, not one per table.
    QCOMPARE(watched.shown.size(), 1);
    const WatchedUpgradeProgress::Shown& shown = watched.shown.first();
    // With five table files, for example, the locale row expects the maximum, the advance count
    // and the final value all to be 5; the structure row expects 1 each.
    const int steps = structure ? 1 : static_cast<int>(tables.size());
    QCOMPARE(shown.caption,
             upgradeCaption(structure ? UpgradeKind::DataStructure : UpgradeKind::DataVersion));
    QCOMPARE(shown.maximum, steps);
    QCOMPARE(shown.steps, steps);
    QCOMPARE(shown.lastValue, steps);
    QVERIFY(watched.alwaysVisible);
    QVERIFY(!watched.open());
    QCOMPARE(m_data->cursor.current(), CursorShape::Default);
    QCOMPARE(m_data->dialogs.count(), 0);
    // Every table, older or not, must read back under its own keys with the default locale and
    // user major 1.
    for (const QString& table : tables) {
        const QString name = QFileInfo(table).completeBaseName();
        const Result<engine::TableFacts> facts =
            engine::readTableFacts(folder(), name, keysForTable(name));
        QVERIFY(facts.ok());
        QCOMPARE(facts->locale, defaultTableLocale());
        QCOMPARE(facts->userMajor, 1);
    }
}

QTEST_MAIN(TestFormEstructuraBd)
#include "tst_form_estructura_bd.moc"
