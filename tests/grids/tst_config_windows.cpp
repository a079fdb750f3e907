/*
 * Drives the grid configuration dialogs through their real widgets against a test data folder,
 * checking the outcome by counting rows in BdConfig. Each test starts from one seeded row named
 * 'Existing' and a FakeControl with a single two-column TableView layout. Dialogs opened inside
 * blocking calls such as Grabar_Config_Usuario are driven by whenModal, which must be called
 * first. Confirmation prompts are answered in advance through m_data->dialogs.answer, and the
 * prompt text is read back afterwards with dialogs.last().
 */
#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "engine/table.h"
#include "fake_layout_control.h"
#include "grids/form_config.h"
#include "grids/form_editar_config.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace tovik;
using namespace tovik::grids;
using test::designLayout;
using test::FakeControl;

namespace {

// Looks up a child widget of type T by object name; the result is null when no such child exists.
template <class T>
T* part(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

// Runs the action on the modal window once it shows; a window left open closes after a while so
// that a failing test never hangs.
void whenModal(std::function<void(QWidget&)> action) {
    // A zero-delay timer only fires once an event loop runs, here the modal's own loop started by
    // the blocking call made right after whenModal returns; if no modal is active by then, the
    // action is skipped and the test's later checks fail instead.
    QTimer::singleShot(0, [action = std::move(action)] {
        if (QWidget* modal = QApplication::activeModalWidget())
            action(*modal);
    });
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

// setCurrentText does not emit editingFinished, so the signal is emitted by hand to make the
// dialog react as it would when the user finishes typing a name.
void typeName(QWidget& dialog, const QString& name) {
    auto* names = part<QComboBox>(dialog, "cbNombre");
    names->setCurrentText(name);
    Q_EMIT names->lineEdit()->editingFinished();
}

} // namespace

class TestConfigWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test gets a fresh data folder, and BdConfig is emptied and then seeded with one row
    // that has fBorrar 0, so the counts below start at 1 row in total and 0 flagged.
    void init() {
        m_data = std::make_unique<test::DataFolderFixture>();
        QVERIFY(m_data->openModule());
        m_module = m_data->module();
        QVERIFY(exec(QStringLiteral("delete from BdConfig")));
        QVERIFY(exec(QStringLiteral("insert into BdConfig (pUsuario, sForm, sComponente, fUsuario, "
                                    "fBorrar, sNombre, mNotas) values (0, 'FormX', 'TableView', 1, "
                                    "0, 'Existing', 'old')")));
        m_store = std::make_unique<ConfigStore>(m_module->DbBds);
        m_grid.views = {{designLayout(QStringLiteral("TableView"), 2), false}};
        m_grid.views[0].layout.columns[0].width = 250;
    }
    // The store is dropped before the fixture that supplied its database.
    void cleanup() {
        m_store.reset();
        m_data.reset();
    }

    void savingUnderAnExistingName() {
        QStringList seen;
        bool disabledWhileEmpty = false;
        whenModal([&](QWidget& dialog) {
            seen.append(dialog.objectName());
            seen.append(dialog.windowTitle());
            disabledWhileEmpty = !part<QPushButton>(dialog, "BtnAceptar")->isEnabled();
            typeName(dialog, QStringLiteral("First"));
            typeName(dialog, QStringLiteral("Second"));
            // Each finished name leaves one row with fBorrar set, so two typed names give 2; the
            // seeded row is not counted because its fBorrar is 0.
            seen.append(QString::number(countWhere(QStringLiteral("fBorrar"))));
            part<QPlainTextEdit>(dialog, "edNotas")->setPlainText(QStringLiteral("new notes"));
            part<QComboBox>(dialog, "cbNombre")->setCurrentText(QStringLiteral("Existing"));
            // The answer is queued before the click because accepting under the taken name
            // 'Existing' raises an overwrite prompt, which is checked at the end of the test.
            m_data->dialogs.answer(true);
            QTest::mouseClick(part<QPushButton>(dialog, "BtnAceptar"), Qt::LeftButton);
        });
        // Blocks in the dialog's modal loop until the click queued above closes it.
        Grabar_Config_Usuario(*m_store, m_grid, 0, m_module->DbBds);
        QCOMPARE(seen,
                 (QStringList{QStringLiteral("FormEditarConfig"),
                              QStringLiteral("Add table configuration"), QStringLiteral("2")}));
        QVERIFY(disabledWhileEmpty);
        QCOMPARE(countWhere(QStringLiteral("fBorrar")), 0);
        // After the overwrite, only one row remains: every flagged row is gone, and the existing
        // row carries the new notes and a stored layout.
        QCOMPARE(countWhere(QStringLiteral("1 = 1")), 1);
        QCOMPARE(countWhere(QStringLiteral("mNotas = 'new notes' and bConfig is not null")), 1);
        QVERIFY(
            m_data->dialogs.last().text.contains(QStringLiteral("Do you want to overwrite it?")));
    }

    void cancellingAsksAndCleansUp() {
        engine::Table table(m_module->DbBds, QStringLiteral("BdConfig"));
        QVERIFY(table.open());
        TFormEditarConfig dialog(ConfigEditMode::Add, table, QStringLiteral("FormX"), 0,
                                 QStringLiteral("TableView"));
        // The dialog is shown rather than executed, so each reject() returns at once and its
        // visibility can be checked between calls.
        dialog.show();
        typeName(dialog, QStringLiteral("Typed"));
        QCOMPARE(countWhere(QStringLiteral("fBorrar")), 1);
        m_data->dialogs.answer(false);
        // With the prompt answered no, reject() must keep the dialog open.
        dialog.reject();
        QVERIFY(dialog.isVisible());
        QCOMPARE(m_data->dialogs.last().text,
                 QStringLiteral("Do you want to CANCEL the modifications made to this record?"));
        m_data->dialogs.answer(true);
        dialog.reject();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(countWhere(QStringLiteral("fBorrar")), 0);
        QCOMPARE(countWhere(QStringLiteral("1 = 1")), 1);
    }

    void restoringANamedConfiguration() {
        QVERIFY(m_store->Grabar_Config_Defecto(m_grid, false, 0).ok());
        FakeControl saved = m_grid;
        saved.views[0].layout.columns[1].width = 77;
        // Stores a copy with column 1 widened to 77 as the 'Existing' row's layout, written as an
        // SQL hex literal of the text's UTF-8 bytes; restoring that row must bring the 77 back
        // into m_grid.
        QVERIFY(exec(QStringLiteral("update BdConfig set bConfig = %1 where sNombre = 'Existing'")
                         .arg(QStringLiteral("X'") +
                              QString::fromLatin1(saved.layoutText(0)->toUtf8().toHex()) + u'\'')));
        QString title;
        whenModal([&](QWidget& dialog) {
            title = dialog.windowTitle();
            m_data->dialogs.answer(true);
            QTest::mouseClick(part<QPushButton>(dialog, "BtnRestaurar"), Qt::LeftButton);
        });
        Restaurar_Config_Usuario(*m_store, m_grid, 0, m_module->DbBds);
        QCOMPARE(title, QStringLiteral("Table configurations: Title of TableView"));
        QCOMPARE(
            m_data->dialogs.last().text,
            QStringLiteral("Do you want to restore this table configuration?\r\r\"Existing\""));
        QCOMPARE(m_grid.width(0, 1), 77);
        QCOMPARE(m_grid.servicesActiveWhileApplying, QList<bool>{false});
    }

    void theListDatesWhatItPosts() {
        TFormConfig window(m_module->DbBds, 0, QStringLiteral("FormX"),
                           QStringLiteral("TableView"));
        QCOMPARE(window.table().recordCount(), 1);
        QVERIFY(window.currentRowId() > 0);
        QVERIFY(renameConfig(window.table(), QStringLiteral("Renamed"), QString()).ok());
        QCOMPARE(countWhere(QStringLiteral("sNombre = 'Renamed' and FechaModif is not null")), 1);
    }

private:
    std::unique_ptr<test::DataFolderFixture> m_data;
    TFormModuloDatos* m_module = nullptr;
    std::unique_ptr<ConfigStore> m_store;
    FakeControl m_grid;

    // Logs the database message on failure and returns only success, so callers can wrap it in
    // QVERIFY.
    bool exec(const QString& sql) {
        engine::Query query(m_module->DbBds);
        query.setSql(sql);
        const Result<int> done = query.execSql();
        if (!done)
            qWarning() << done.message();
        return done.ok();
    }

    // The condition is pasted into the SQL as is, so callers pass expressions such as "fBorrar"
    // (any non-zero flag) or "1 = 1" (all rows); a query that fails to open yields -1, which
    // matches no expected count.
    int countWhere(const QString& condition) {
        engine::Query query(m_module->DbBds);
        query.setSql(QStringLiteral("select count(*) from BdConfig where ") + condition);
        return query.open() ? query.valueAt(0, 0).toInt() : -1;
    }
};

QTEST_MAIN(TestConfigWindows)
#include "tst_config_windows.moc"
