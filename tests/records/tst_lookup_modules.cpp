/*
 * These tests cover the group and country look-up modules against a data folder fixture. A record
 * command sent to a module window as a window message opens the modal LookupEditor. A polling
 * timer, set up before the command, runs a scripted step on that editor and then closes it. The
 * tables are then read back with SQL queries. Message boxes are answered from a queue of scripted
 * answers kept by the fixture, and help calls go to a viewer that does nothing. init builds the
 * options, the help service and the fixture fresh for every test function, and cleanup tears them
 * down.
 */
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/data_set.h"
#include "engine/query.h"
#include "grids/grid_widget.h"
#include "options/options_store.h"
#include "records/form_editar_grupo.h"
#include "records/form_grupos.h"
#include "records/form_paises.h"
#include "records/lookup_modules.h"
#include "shell/active_module.h"
#include "util/help.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace tovik;

namespace {

// Help requests do nothing, so no help window opens while the tests run.
class NoHelp final : public HelpViewer {
public:
    void showTopic(int) override {}
    void showContents() override {}
    void showIndex() override {}
};

// What a step saw of the editor it ran on.
struct EditorVisit {
    bool seen = false;
    bool leftOpen = false; // still shown after the step: closed by force afterwards
    // The editor's window title, taken just before the step runs.
    QString caption;
};

// Runs the step on the look-up editor once it is shown modally. A step that leaves it open is
// noted and the editor is closed without questions, so that a fault never hangs the suite.
std::shared_ptr<EditorVisit> whenEditorShows(std::function<void(LookupEditor&)> step) {
    // The visit and the try counter are shared pointers, so they outlive the caller's frame and
    // the timer's handler can still write to them.
    auto visit = std::make_shared<EditorVisit>();
    // The timer has no parent. It ends itself through deleteLater, either once the editor is found
    // or after the tries run out.
    auto* poll = new QTimer;
    poll->setInterval(5);
    auto tries = std::make_shared<int>(0);
    // Because the editor runs modally, the timer fires inside the editor's event loop while the
    // command that opened it is still running.
    QObject::connect(poll, &QTimer::timeout, [poll, visit, step, tries] {
        auto* editor = qobject_cast<LookupEditor*>(QApplication::activeModalWidget());
        if (!editor || !editor->isVisible()) {
            // After 2000 polls at 5 ms, about ten seconds, the timer deletes itself, so a missing
            // editor leaves visit->seen false.
            if (++*tries > 2000)
                poll->deleteLater();
            return;
        }
        // The timer is stopped before the step, because a step that spins the event loop could
        // otherwise let the timer run the step a second time.
        poll->stop();
        poll->deleteLater();
        visit->seen = true;
        visit->caption = editor->windowTitle();
        step(*editor);
        if (editor->isVisible()) {
            visit->leftOpen = true;
            // The call is qualified so that it runs QDialog's own done and skips any done that
            // LookupEditor defines. This closes the editor without asking about changes.
            editor->QDialog::done(QDialog::Rejected);
        }
    });
    poll->start();
    return visit;
}

void clickOk(LookupEditor& editor) {
    QTest::mouseClick(editor.acceptButton(), Qt::LeftButton);
}

// Ordering by Id puts newly added records last, which lets the tests compare the result with
// before plus the new name.
QStringList namesIn(TFormModuloDatos& module, const QString& table) {
    engine::Query query(module.DbBds);
    query.setSql(QStringLiteral("select sNombre from %1 order by Id").arg(table));
    QStringList names;
    if (!query.open().ok())
        return {QStringLiteral("<unreadable>")};
    for (query.first(); !query.eof(); query.next())
        names.append(query.text(u"sNombre"));
    return names;
}

QVariant valueOf(TFormModuloDatos& module, const QString& table, const QString& field,
                 const QString& name) {
    engine::Query query(module.DbBds);
    query.setSql(QStringLiteral("select %1 from %2 where sNombre = '%3'")
                     .arg(field, table, QString(name).replace(QLatin1Char('\''), "''")));
    if (!query.open().ok() || query.isEmpty())
        return {};
    return query.value(0);
}

// A receiver standing for the module window active behind the look-up windows.
class RecordingModule final : public QWidget {
public:
    // The number and wParam of each window message received, in the order they arrived.
    QList<std::pair<int, int>> messages;

protected:
    bool event(QEvent* event) override {
        // Window messages are recorded and accepted here. Every other event goes to QWidget as
        // usual.
        if (const auto* message = dynamic_cast<const WindowMessage*>(event)) {
            messages.append({message->number(), message->wParam()});
            return true;
        }
        return QWidget::event(event);
    }
};

} // namespace

class TestLookupModules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void editorCommands_data();
    void editorCommands();
    void newGroupCaptionAndOkRule();
    void cancelAsksOnlyWithChanges_data();
    void cancelAsksOnlyWithChanges();
    void duplicateCountryKeepsEditorOpen();
    void deleteWithoutShowingTheRecord();
    void newGroupFromLookup_data();
    void newGroupFromLookup();
    void destroyedWindowRefreshesActiveModule();
    void modalModuleRunsUntilClosed_data();
    void modalModuleRunsUntilClosed();
    void namesAsStored_data();
    void namesAsStored();

private:
    std::unique_ptr<test::DataFolderFixture> m_fixture;
    // m_help is declared before m_helpScope, so it is destroyed after the scope that refers to it.
    NoHelp m_help;
    std::unique_ptr<ScopedService<HelpViewer>> m_helpScope;

    TFormModuloDatos& module() const { return *m_fixture->module(); }
    // Makes a groups window when groups is true and a countries window otherwise, both without a
    // parent. The window is shown before being returned.
    std::unique_ptr<LookupModuleWindow> openWindow(bool groups) {
        std::unique_ptr<LookupModuleWindow> window;
        if (groups)
            window = std::make_unique<TFormGrupos>(module(), nullptr);
        else
            window = std::make_unique<TFormPaises>(module(), nullptr);
        window->show();
        return window;
    }
};

void TestLookupModules::init() {
    // Options are reset before the fixture opens the module, so every test starts from the default
    // options.
    optionsStore().reset();
    m_helpScope = std::make_unique<ScopedService<HelpViewer>>(m_help);
    m_fixture = std::make_unique<test::DataFolderFixture>();
    QVERIFY(m_fixture->openModule());
}

void TestLookupModules::cleanup() {
    // The active module is cleared first so that it no longer points at a widget that cleanup is
    // about to destroy.
    ActiveModule::instance().set(nullptr);
    m_fixture.reset();
    m_helpScope.reset();
    optionsStore().reset();
}

// Each record command runs the editor in its mode on the row it starts from; the table and the
// record counter show the outcome.
void TestLookupModules::editorCommands_data() {
    QTest::addColumn<bool>("groups");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("typed"); // empty: the name is left as shown
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("absent");
    QTest::addColumn<int>("countChange");

    QTest::newRow("add group") << true << 0 << ""
                               << "Travel"
                               << "New Group"
                               << "Travel"
                               << "" << 1;
    QTest::newRow("edit group") << true << 1 << "Work"
                                << "Office"
                                << "Edit Group"
                                << "Office"
                                << "Work" << 0;
    QTest::newRow("copy group") << true << 2 << "Banks"
                                << "Banks abroad"
                                << "Copy Group"
                                << "Banks abroad"
                                << "" << 1;
    QTest::newRow("delete group") << true << 3 << "Shopping"
                                  << ""
                                  << "Delete Group"
                                  << ""
                                  << "Shopping" << -1;
    QTest::newRow("add country") << false << 0 << ""
                                 << "Portugal"
                                 << "New Country"
                                 << "Portugal"
                                 << "" << 1;
    QTest::newRow("edit country") << false << 1 << "France"
                                  << "Francia"
                                  << "Edit Country"
                                  << "Francia"
                                  << "France" << 0;
    QTest::newRow("copy country") << false << 2 << "España"
                                  << "Andorra"
                                  << "Copy Country"
                                  << "Andorra"
                                  << "" << 1;
    QTest::newRow("delete country") << false << 3 << "México"
                                    << ""
                                    << "Delete Country"
                                    << ""
                                    << "México" << -1;
}

void TestLookupModules::editorCommands() {
    QFETCH(bool, groups);
    QFETCH(int, command);
    QFETCH(QString, current);
    QFETCH(QString, typed);
    QFETCH(QString, caption);
    QFETCH(QString, present);
    QFETCH(QString, absent);
    QFETCH(int, countChange);

    optionsRecord().set(opt::fVerRegBorrar, true); // the record to delete is shown first
    const QString table = groups ? kBdGrupos : kBdPaises;
    const QStringList before = namesIn(module(), table);
    auto window = openWindow(groups);
    QVERIFY(window->editor());
    if (!current.isEmpty())
        QVERIFY(window->Tabla->locate(QStringLiteral("sNombre"), {current}));
    // The notes are taken before the command, so a copied group can be checked for carrying them
    // over.
    const QString copiedNotes = window->Tabla->text(u"mNotas");

    m_fixture->dialogs.answer(true); // the delete question
    auto visit = whenEditorShows([&](LookupEditor& editor) {
        // In delete mode the name is read-only but OK stays enabled, because OK confirms the
        // deletion.
        if (command == 3) {
            QVERIFY(!editor.nameEdit()->isEnabled());
            QVERIFY(editor.acceptButton()->isEnabled());
        } else if (command != 0) {
            QCOMPARE(editor.nameEdit()->text(), current);
        }
        if (!typed.isEmpty())
            editor.nameEdit()->setText(typed);
        clickOk(editor);
    });
    // The call returns only after the modal editor has closed, so the visit and the tables can be
    // checked straight after it.
    QVERIFY(sendWindowMessage(window.get(), msg::kRecordCommand, command));
    QVERIFY(visit->seen);
    QVERIFY(!visit->leftOpen);
    QCOMPARE(visit->caption, caption);

    const QStringList after = namesIn(module(), table);
    QCOMPARE(after.size(), before.size() + countChange);
    if (!present.isEmpty())
        QVERIFY2(after.contains(present), qPrintable(after.join(", ")));
    if (!absent.isEmpty())
        QVERIFY2(!after.contains(absent), qPrintable(after.join(", ")));
    // Every group stored by these commands carries FunctionGroups in pFuncion.
    if (groups && !present.isEmpty())
        QCOMPARE(valueOf(module(), table, QStringLiteral("pFuncion"), present).toInt(),
                 int(FunctionGroups));
    if (groups && command == 2)
        QCOMPARE(valueOf(module(), table, QStringLiteral("mNotas"), present).toString(),
                 copiedNotes);
    // copyOnAppend is off again after any command, including a copy.
    QVERIFY(!window->Tabla->copyOnAppend);
    auto* counter = window->findChild<QLabel*>(QStringLiteral("PanelNumReg"));
    QVERIFY(counter);
    // The PanelNumReg label shows the record count after the command.
    QCOMPARE(counter->text(), QString::number(after.size()));
    if (command == 3) {
        QCOMPARE(m_fixture->dialogs.last().caption, QStringLiteral("Delete record"));
        QCOMPARE(m_fixture->dialogs.last().text,
                 QStringLiteral("Do you want to DELETE this record?\r\r\"%1\"").arg(current));
    }
}

// A new group is titled so; OK follows the name, and a name of spaces is no name.
void TestLookupModules::newGroupCaptionAndOkRule() {
    const QStringList before = namesIn(module(), kBdGrupos);
    auto window = openWindow(true);
    QList<bool> okStates;
    bool focusedName = false;
    auto visit = whenEditorShows([&](LookupEditor& editor) {
        // The name field must have focus when the editor opens.
        focusedName = editor.focusWidget() == editor.nameEdit();
        okStates.append(editor.acceptButton()->isEnabled());
        // Two spaces leave OK disabled. Adding "Games" makes the name "  Games", which enables it.
        // Clearing the field disables it again.
        QTest::keyClicks(editor.nameEdit(), QStringLiteral("  "));
        okStates.append(editor.acceptButton()->isEnabled());
        QTest::keyClicks(editor.nameEdit(), QStringLiteral("Games"));
        okStates.append(editor.acceptButton()->isEnabled());
        editor.nameEdit()->clear();
        okStates.append(editor.acceptButton()->isEnabled());
        QTest::keyClicks(editor.nameEdit(), QStringLiteral("Games "));
        // Return presses the default button, so this is the OK path.
        QTest::keyClick(editor.nameEdit(), Qt::Key_Return); // the default button
    });
    QVERIFY(sendWindowMessage(window.get(), msg::kRecordCommand, 0));
    QCOMPARE(visit->caption, QStringLiteral("New Group"));
    QVERIFY(focusedName);
    QCOMPARE(okStates, (QList<bool>{false, false, true, false}));
    QVERIFY(!visit->leftOpen);
    const QStringList after = namesIn(module(), kBdGrupos);
    QCOMPARE(after, before + QStringList{QStringLiteral("Games")}); // stored without the space
}

// Closing without OK asks before dropping changes, and only then; No keeps the editor open.
void TestLookupModules::cancelAsksOnlyWithChanges_data() {
    QTest::addColumn<bool>("groups");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("typedName");
    QTest::addColumn<QString>("typedNotes");
    QTest::addColumn<bool>("asks");

    QTest::newRow("edit unchanged") << true << 1 << ""
                                    << "" << false;
    QTest::newRow("edit name") << true << 1 << "x"
                               << "" << true;
    QTest::newRow("edit notes") << true << 1 << ""
                                << "more" << true;
    QTest::newRow("new untouched") << false << 0 << ""
                                   << "" << false;
    QTest::newRow("new typed") << false << 0 << "Chile"
                               << "" << true;
}

void TestLookupModules::cancelAsksOnlyWithChanges() {
    QFETCH(bool, groups);
    QFETCH(int, command);
    QFETCH(QString, typedName);
    QFETCH(QString, typedNotes);
    QFETCH(bool, asks);

    const QString table = groups ? kBdGrupos : kBdPaises;
    const QStringList before = namesIn(module(), table);
    auto window = openWindow(groups);
    bool openAfterNo = false;
    int questionsAfterNo = 0;
    // The answers are used in order: No to the first question, then Yes to a second one. Rows that
    // ask nothing leave them unused.
    m_fixture->dialogs.answer({false, true});
    auto visit = whenEditorShows([&](LookupEditor& editor) {
        if (!typedName.isEmpty())
            QTest::keyClicks(editor.nameEdit(), typedName);
        if (!typedNotes.isEmpty())
            QTest::keyClicks(editor.notesEdit(), typedNotes);
        // Escape asks the cancel question only when the name or the notes changed. A No answer
        // leaves the editor open.
        QTest::keyClick(&editor, Qt::Key_Escape);
        openAfterNo = editor.isVisible();
        // The count is taken before the second Escape, so it holds only the questions asked by the
        // first one.
        questionsAfterNo = m_fixture->dialogs.count();
        if (editor.isVisible())
            QTest::keyClick(&editor, Qt::Key_Escape);
    });
    QVERIFY(sendWindowMessage(window.get(), msg::kRecordCommand, command));
    QVERIFY(visit->seen);
    QVERIFY(!visit->leftOpen);
    QCOMPARE(openAfterNo, asks);
    QCOMPARE(questionsAfterNo, asks ? 1 : 0);
    if (asks) {
        QCOMPARE(m_fixture->dialogs.last().caption, QStringLiteral("Cancel modifications"));
        QVERIFY(m_fixture->dialogs.last().defaultIsOther);
    }
    QCOMPARE(namesIn(module(), table), before);
    // The table is back in Browse, so the cancelled edit or insert left no pending row.
    QCOMPARE(window->Tabla->state(), engine::DataSetState::Browse);
}

// A country differing from another only in letter case is refused by the table: the error names
// it and the editor stays open with what was typed, so that the user can correct it.
void TestLookupModules::duplicateCountryKeepsEditorOpen() {
    const QStringList before = namesIn(module(), kBdPaises);
    auto window = openWindow(false);
    bool openAfterRefusal = false;
    QString keptText;
    auto visit = whenEditorShows([&](LookupEditor& editor) {
        QTest::keyClicks(editor.nameEdit(), QStringLiteral("fRANCE"));
        // The table refuses the first OK because "fRANCE" differs from "France" only in letter
        // case.
        clickOk(editor);
        openAfterRefusal = editor.isVisible();
        keptText = editor.nameEdit()->text();
        // The name is replaced in the editor that stayed open, and the second OK stores it.
        editor.nameEdit()->setText(QStringLiteral("Finland"));
        clickOk(editor);
    });
    QVERIFY(sendWindowMessage(window.get(), msg::kRecordCommand, 0));
    QVERIFY(openAfterRefusal);
    QCOMPARE(keptText, QStringLiteral("fRANCE"));
    QVERIFY(!visit->leftOpen);
    QVERIFY(m_fixture->dialogs.count() >= 1);
    // The error message quotes the refused name as typed.
    QVERIFY2(m_fixture->dialogs.requests().first().text.contains(QStringLiteral("\"fRANCE\"")),
             qPrintable(m_fixture->dialogs.requests().first().text));
    const QStringList after = namesIn(module(), kBdPaises);
    QCOMPARE(after, before + QStringList{QStringLiteral("Finland")});
}

// Without showing the record to delete, the command asks the delete question only; No keeps it.
void TestLookupModules::deleteWithoutShowingTheRecord() {
    optionsRecord().set(opt::fVerRegBorrar, false);
    const QStringList before = namesIn(module(), kBdGrupos);
    auto window = openWindow(true);
    QVERIFY(window->Tabla->locate(QStringLiteral("sNombre"), {QStringLiteral("E-mail")}));

    // The first attempt answers No, and the record must survive.
    m_fixture->dialogs.answer(false);
    QVERIFY(sendWindowMessage(window.get(), msg::kRecordCommand, 3));
    // With fVerRegBorrar off, no editor opens, so the delete question is the only dialog.
    QCOMPARE(m_fixture->dialogs.count(), 1);
    QCOMPARE(m_fixture->dialogs.last().text,
             QStringLiteral("Do you want to DELETE this record?\r\r\"E-mail\""));
    QCOMPARE(namesIn(module(), kBdGrupos), before);

    m_fixture->dialogs.answer(true);
    QVERIFY(sendWindowMessage(window.get(), msg::kRecordCommand, 3));
    QVERIFY(!namesIn(module(), kBdGrupos).contains(QStringLiteral("E-mail")));
    // No modal widget is left behind, because the command never opened the editor.
    QVERIFY(!QApplication::activeModalWidget());
}

// A group typed in a record's group look-up: the editor opens with the name; OK gives the Id of
// the group added, Cancel gives nothing and adds nothing.
void TestLookupModules::newGroupFromLookup_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("cancelled") << false;
}

void TestLookupModules::newGroupFromLookup() {
    QFETCH(bool, accept);
    const QStringList before = namesIn(module(), kBdGrupos);
    QString shownName;
    m_fixture->dialogs.answer(true); // yes, cancel the modifications
    auto visit = whenEditorShows([&](LookupEditor& editor) {
        shownName = editor.nameEdit()->text();
        if (accept)
            clickOk(editor);
        else
            QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("BtnCancelar")),
                              Qt::LeftButton);
    });
    // The look-up opens the editor with the typed name and returns the new group's Id only when OK
    // stores it.
    const std::optional<qint64> id =
        Nuevo_Grupo_Desde_Lookup(module(), nullptr, QStringLiteral("Hobbies"), FunctionGroups);
    QVERIFY(visit->seen);
    QVERIFY(!visit->leftOpen);
    QCOMPARE(visit->caption, QStringLiteral("New Group"));
    QCOMPARE(shownName, QStringLiteral("Hobbies"));
    QCOMPARE(id.has_value(), accept);
    if (!accept) {
        QCOMPARE(namesIn(module(), kBdGrupos), before);
        return;
    }
    // The returned Id must equal the stored record's Id.
    QCOMPARE(
        valueOf(module(), kBdGrupos, QStringLiteral("Id"), QStringLiteral("Hobbies")).toLongLong(),
        *id);
    QCOMPARE(
        valueOf(module(), kBdGrupos, QStringLiteral("pFuncion"), QStringLiteral("Hobbies")).toInt(),
        int(FunctionGroups));
}

// Lists that show group names pick up the changes: the module active when a look-up window goes
// is told to refresh itself.
void TestLookupModules::destroyedWindowRefreshesActiveModule() {
    RecordingModule behind;
    behind.show();
    // The recording widget stands as the active module while the look-up window lives.
    ActiveModule::instance().set(&behind);
    {
        auto window = openWindow(true);
        QCOMPARE(window->objectName(), QStringLiteral("FormGrupos12"));
        // While the window is open, it is itself the active module.
        QCOMPARE(Modulo_Activo(), window.get());
        window->close();
    }
    // QTRY_COMPARE keeps processing events until the message arrives or the wait times out.
    QTRY_COMPARE(behind.messages.size(), 1);
    // The refresh is kTablesChanged with a wParam of 0.
    QCOMPARE(behind.messages.first(), std::make_pair(int(msg::kTablesChanged), 0));
}

// The main window's commands open the module on its own, modally, and go on once it is closed.
void TestLookupModules::modalModuleRunsUntilClosed_data() {
    QTest::addColumn<bool>("groups");
    QTest::addColumn<QString>("name");
    QTest::newRow("groups") << true << "FormGrupos12";
    QTest::newRow("countries") << false << "FormPaises";
}

void TestLookupModules::modalModuleRunsUntilClosed() {
    QFETCH(bool, groups);
    QFETCH(QString, name);
    QString seen;
    bool modal = false;
    // The owner as the main window is: placed away from the corner, with the page the module
    // windows are made in well inside it.
    QWidget owner;
    auto* page = new QWidget(&owner);
    // The owner is inset 200 and 150 from the top left of the screen's available area.
    owner.setGeometry(
        QGuiApplication::primaryScreen()->availableGeometry().adjusted(200, 150, 0, 0));
    page->setGeometry(300, 300, 400, 300);
    owner.show();
    // This callback is queued before the module opens. It runs inside the module's modal loop,
    // once the module window is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<LookupModuleWindow*>(QApplication::activeModalWidget());
        if (!window)
            return;
        seen = window->objectName();
        modal = window->isModal() && Modulo_Activo() == window;
        window->showMinimized(); // hidden from sight, not closed
        // The close is queued with the window as context, so Qt drops it if the window is gone
        // before it runs.
        QTimer::singleShot(0, window, [window] { window->close(); });
    });
    if (groups)
        openGroupsModule(module(), page);
    else
        openCountriesModule(module(), page);
    QCOMPARE(seen, name);
    QVERIFY(modal);
    // No modal widget remains once the open call has returned.
    QVERIFY(!QApplication::activeModalWidget());
}

// Names are stored on one line and without surrounding spaces; spaces alone are no name.
void TestLookupModules::namesAsStored_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("spaces around") << "  Games "
                                   << "Games" << true;
    // "\r\n" counts as one line break, and a lone "\r" or "\n" counts as one too. Each break
    // becomes one space.
    QTest::newRow("pasted lines") << "Home\r\nbanking\nand\rcards"
                                  << "Home banking and cards" << true;
    QTest::newRow("spaces only") << "   "
                                 << "" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestLookupModules::namesAsStored() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, accepted);
    // storedName gives the name as it would be written to the table. lookupNameAccepted says
    // whether the editor's OK would take that name.
    QCOMPARE(storedName(typed), stored);
    QCOMPARE(lookupNameAccepted(typed), accepted);
}

QTEST_MAIN(TestLookupModules)
#include "tst_lookup_modules.moc"
