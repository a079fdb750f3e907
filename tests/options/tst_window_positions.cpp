/*
 * Tests the window positions kept in an INI text file beside the options in the data folder.
 * savePosition writes one section per window under the name positionSection gives, and
 * restorePosition reads it back as bounds plus a maximised flag. It returns nothing when a value
 * is missing or not a number, when Left, Top or Width is zero, or when the width is negative.
 * Saving rewrites only its own section, keeps other sections and comments, and moves a section
 * found under an earlier name to the new one. shouldSavePosition and shouldRestorePosition decide
 * from a window's traits whether either happens.
 */
#include "options/ini_text.h"
#include "options/window_positions.h"
#include "test_support.h"
#include "util/program_folders.h"

#include <QtTest>

using namespace tovik;

// Each test gets a fresh temporary data folder, so the INI file starts absent.
class TestWindowPositions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fileIsBesideTheOptions();
    void roundTrip_data();
    void roundTrip();
    void nonNormalStateKeepsBounds();
    void fileText();
    void incompleteEntryIsNotApplied_data();
    void incompleteEntryIsNotApplied();
    void missingFolderWritesNothing();
    void otherSectionsSurvive();
    void sectionsHaveEnglishNames_data();
    void sectionsHaveEnglishNames();
    void earlierSectionsAreStillRead();
    void windowConditions_data();
    void windowConditions();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("tovik-passwords.ini")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWindowPositions::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The INI path is derived from this folder.
    setDirectorioDatosPrograma(m_dir->path());
}

void TestWindowPositions::cleanup() {
    m_dir.reset();
}

void TestWindowPositions::fileIsBesideTheOptions() {
    QCOMPARE(windowPositionsPath(), iniPath());
}

void TestWindowPositions::roundTrip_data() {
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<bool>("maximized");
    // Bounds come back as given, including a negative left for a monitor placed left of the first.
    QTest::newRow("normal") << QRect(10, 20, 800, 600) << false;
    QTest::newRow("maximized") << QRect(10, 20, 800, 600) << true;
    QTest::newRow("left of the first monitor") << QRect(-1200, 5, 640, 480) << false;
}

void TestWindowPositions::roundTrip() {
    QFETCH(QRect, bounds);
    QFETCH(bool, maximized);
    QVERIFY(savePosition(QStringLiteral("FormBdPpal"), bounds, maximized, true));
    const auto restored = restorePosition(QStringLiteral("FormBdPpal"));
    QVERIFY(restored);
    QCOMPARE(restored->bounds, bounds);
    QCOMPARE(restored->maximized, maximized);
    // A window never saved has no position.
    QVERIFY(!restorePosition(QStringLiteral("FormGrupos")));
}

// The second save passes false as its last argument: only the maximised flag changes, and the
// normal bounds from the first save remain.
void TestWindowPositions::nonNormalStateKeepsBounds() {
    const QRect normal(30, 40, 500, 400);
    QVERIFY(savePosition(QStringLiteral("FormBdPpal"), normal, false, true));
    QVERIFY(savePosition(QStringLiteral("FormBdPpal"), QRect(0, 0, 1920, 1080), true, false));
    const auto restored = restorePosition(QStringLiteral("FormBdPpal"));
    QVERIFY(restored);
    QCOMPARE(restored->bounds, normal);
    QVERIFY(restored->maximized);
}

void TestWindowPositions::fileText() {
    // Keys are written in this order, with the maximised flag as 1, under the English section for
    // FormBdPpal.
    QVERIFY(savePosition(QStringLiteral("FormBdPpal"), QRect(1, 2, 3, 4), true, true));
    QCOMPARE(QString::fromUtf8(test::readFile(iniPath())),
             QStringLiteral("[RecordsWindow]\nLeft=1\nTop=2\nWidth=3\nHeight=4\nMaximized=1\n"));
}

void TestWindowPositions::incompleteEntryIsNotApplied_data() {
    QTest::addColumn<QString>("entry");
    // A zero Left or Top is treated as unset, unlike the negative left accepted in roundTrip.
    QTest::newRow("left 0") << "Left=0\nTop=2\nWidth=3\nHeight=4\n";
    QTest::newRow("top 0") << "Left=1\nTop=0\nWidth=3\nHeight=4\n";
    QTest::newRow("width 0") << "Left=1\nTop=2\nWidth=0\nHeight=4\n";
    QTest::newRow("height missing") << "Left=1\nTop=2\nWidth=3\n";
    QTest::newRow("height not a number") << "Left=1\nTop=2\nWidth=3\nHeight=tall\n";
    QTest::newRow("negative width") << "Left=1\nTop=2\nWidth=-3\nHeight=4\n";
}

void TestWindowPositions::incompleteEntryIsNotApplied() {
    QFETCH(QString, entry);
    QVERIFY(test::writeFile(iniPath(), ("[FormBdPpal]\n" + entry + "Maximized=1\n").toUtf8()));
    QVERIFY(!restorePosition(QStringLiteral("FormBdPpal")));
}

void TestWindowPositions::missingFolderWritesNothing() {
    const QString file = m_dir->filePath(QStringLiteral("gone/tovik-passwords.ini"));
    // The overload with an explicit file fails rather than creating the missing folder.
    QVERIFY(!savePosition(file, QStringLiteral("FormBdPpal"), QRect(1, 2, 3, 4), false, true));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("gone"))));
    QVERIFY(!restorePosition(file, QStringLiteral("FormBdPpal")));
}

void TestWindowPositions::otherSectionsSurvive() {
    // Hand-written text with a comment, a lower-case key and Maximized=true, then a partial old
    // section for the window saved below.
    const QByteArray before = "; written by hand\n[FormGrupos]\nleft=5\nTop=6\nWidth=7\n"
                              "Height=8\nMaximized=true\n\n[FormBdPpal]\nLeft=1\n";
    QVERIFY(test::writeFile(iniPath(), before));
    // The window name is matched in any letter case.
    QVERIFY(savePosition(QStringLiteral("formbdppal"), QRect(9, 9, 9, 9), false, true));
    const QString text = QString::fromUtf8(test::readFile(iniPath()));
    QVERIFY(text.startsWith(QStringLiteral("; written by hand\n[FormGrupos]\nleft=5\n")));
    QCOMPARE(text.count(QStringLiteral("[RecordsWindow]")), 1);
    // The old section is removed in any letter case, leaving a single English section.
    QVERIFY(!text.contains(QStringLiteral("[FormBdPpal]"), Qt::CaseInsensitive));
    const auto groups = restorePosition(QStringLiteral("FormGrupos"));
    QVERIFY(groups);
    QCOMPARE(groups->bounds, QRect(5, 6, 7, 8));
    QVERIFY(groups->maximized);
    QCOMPARE(restorePosition(QStringLiteral("FormBdPpal"))->bounds, QRect(9, 9, 9, 9));
    // A name containing ']' cannot form a section header, so nothing is saved.
    QVERIFY(!savePosition(QStringLiteral("Bad]Name"), QRect(1, 1, 1, 1), false, true));
}

void TestWindowPositions::sectionsHaveEnglishNames_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("section");
    QTest::newRow("main window") << "FormPrincipal"
                                 << "MainWindow";
    QTest::newRow("options") << "FormOpciones"
                             << "Options";
    // Trailing digits carry over to the section; any other suffix leaves the name unmapped, and an
    // unknown window keeps its own name.
    QTest::newRow("numbered") << "FormGrupos2"
                              << "GroupsWindow2";
    QTest::newRow("any letter case") << "formbdppal"
                                     << "RecordsWindow";
    QTest::newRow("not a number after it") << "FormGruposX"
                                           << "FormGruposX";
    QTest::newRow("another window") << "HelpWindow"
                                    << "HelpWindow";
}

void TestWindowPositions::sectionsHaveEnglishNames() {
    QFETCH(QString, window);
    QFETCH(QString, section);
    QCOMPARE(positionSection(window), section);
}

// A file written by an earlier version keeps its positions: read under the old section, and
// moved whole to the English one at the next save, even one made while maximised.
void TestWindowPositions::earlierSectionsAreStillRead() {
    QVERIFY(test::writeFile(iniPath(),
                            "[FormOpciones]\nLeft=5\nTop=6\nWidth=700\n"
                            "Height=500\nMaximized=0\n[DesktopTools]\nCalculator=kcalc\n"));
    const auto before = restorePosition(QStringLiteral("FormOpciones"));
    QVERIFY(before);
    QCOMPARE(before->bounds, QRect(5, 6, 700, 500));
    // Saved maximised with false as its last argument: the bounds read from the old section move
    // whole into the new one.
    QVERIFY(savePosition(QStringLiteral("FormOpciones"), QRect(0, 0, 1920, 1080), true, false));
    const QString text = QString::fromUtf8(test::readFile(iniPath()));
    QVERIFY2(!text.contains(QStringLiteral("FormOpciones")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("[Options]")));
    // Unrelated sections stay as they were.
    QVERIFY(text.contains(QStringLiteral("[DesktopTools]\nCalculator=kcalc")));
    const auto after = restorePosition(QStringLiteral("FormOpciones"));
    QVERIFY(after);
    QCOMPARE(after->bounds, QRect(5, 6, 700, 500));
    QVERIFY(after->maximized);
}

// In these rows, saving needs a top-level, allowed, linked window that is not excluded and not a
// fixed-size centred dialog; restoring needs all of that plus the option.
void TestWindowPositions::windowConditions_data() {
    QTest::addColumn<bool>("topLevel");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("excluded");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("fixedBorder");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("restore");
    QTest::newRow("plain window") << true << true << false << false << false << true << true << true
                                  << true;
    QTest::newRow("option off: saved, not restored")
        << true << true << false << false << false << true << false << true << false;
    QTest::newRow("child window") << false << true << false << false << false << true << true
                                  << false << false;
    QTest::newRow("saving not allowed")
        << true << false << false << false << false << true << true << false << false;
    QTest::newRow("excluded") << true << true << true << false << false << true << true << false
                              << false;
    QTest::newRow("fixed-size centred dialog")
        << true << true << false << true << true << true << true << false << false;
    QTest::newRow("centred sizeable window")
        << true << true << false << true << false << true << true << true << true;
    QTest::newRow("not linked") << true << true << false << false << false << false << true << false
                                << false;
}

void TestWindowPositions::windowConditions() {
    QFETCH(bool, topLevel);
    QFETCH(bool, allowed);
    QFETCH(bool, excluded);
    QFETCH(bool, centred);
    QFETCH(bool, fixedBorder);
    QFETCH(bool, linked);
    QFETCH(bool, option);
    QFETCH(bool, save);
    QFETCH(bool, restore);
    // Trait order follows the struct; allowed and option are passed to the two checks separately.
    const WindowPositionTraits window{topLevel, excluded, centred, fixedBorder, linked};
    QCOMPARE(shouldSavePosition(window, allowed), save);
    QCOMPARE(shouldRestorePosition(window, allowed, option), restore);
}

QTEST_GUILESS_MAIN(TestWindowPositions)
#include "tst_window_positions.moc"
