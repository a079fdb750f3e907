#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "engine/query.h"
#include "options/options_store.h"
#include "shell/active_module.h"
#include "shell/form_comun.h"
#include "shell/form_mdi.h"
#include "shell/form_principal.h"
#include "shell/window_messages.h"
#include "test_support.h"
#include "util/help.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <memory>

using namespace tovik;

namespace {

class NoHelp final : public HelpViewer {
public:
    void showTopic(int) override {}
    void showContents() override {}
    void showIndex() override {}
};

// A countries module as a module window of the program is built: its record actions on the
// edition toolbar and the count panel; it notes the messages it handles itself.
class CountriesModule final : public tFormMdi {
public:
    explicit CountriesModule(TFormModuloDatos& module)
        : tFormMdi(module, nullptr, false, 0, FunctionCountries) {
        setObjectName(QStringLiteral("FormPaises"));
        auto* edition = new QToolBar(this);
        edition->setObjectName(QStringLiteral("dxBarEdicion"));
        addToolBar(edition);
        for (const char* name :
             {"AccVer", "AccCrear", "AccCopiar", "AccEliminar", "AccEditar", "AccInformes"}) {
            auto* action = new QAction(QString::fromLatin1(name), this);
            action->setObjectName(QString::fromLatin1(name));
            edition->addAction(action);
        }
        auto* count = new QLabel(this);
        count->setObjectName(QStringLiteral("PanelNumReg"));
        setCentralWidget(count);
    }

    QList<std::pair<int, int>> received;
    QAction* act(const char* name) const { return findChild<QAction*>(QString::fromLatin1(name)); }

protected:
    bool moduleMessage(const WindowMessage& message) override {
        received.append({message.number(), message.wParam()});
        return true;
    }
};

// The program's permanent windows over a data folder with the initial tables, as the start-up
// makes them: the main window and the shared actions.
struct Program {
    Program() {
        ok = fixture.openModule();
        bool upgraded = false;
        bool obsolete = false;
        ok = ok && Leer_Opciones(upgraded, obsolete).ok();
    }
    ~Program() {
        common.reset();
        window.reset();
        ActiveModule::instance().set(nullptr);
    }

    bool start() {
        window = std::make_unique<TFormPrincipal>(*fixture.module());
        common = std::make_unique<TFormComun>();
        common->setMainWindow(window.get());
        common->setDataModule(fixture.module());
        window->show();
        return QTest::qWaitFor([this] { return window->isReady(); }, 5000);
    }

    QAction* shared(const char* name) const {
        return common->findChild<QAction*>(QString::fromLatin1(name));
    }

    test::DataFolderFixture fixture;
    test::ScriptedWarning warning; // the offer of a password is declined
    const ScopedService<OptionalWarningService> warningScope{warning};
    NoHelp help;
    const ScopedService<HelpViewer> helpScope{help};
    std::unique_ptr<TFormPrincipal> window;
    std::unique_ptr<TFormComun> common;
    bool ok = false;
};

int countryCount(TFormModuloDatos& module) {
    engine::Query query(module.DbBds);
    query.setSql(QStringLiteral("select count(*) as n from BdPaises"));
    if (!query.open().ok() || query.isEmpty())
        return -1;
    return query.value(0).toInt();
}

} // namespace

class TestShellIntegration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moduleWindowDocksAndAnswers();
};

// A module window over the countries table docks in a page of the main window, gets a tab in
// the bar of open modules, names the title, answers the shared actions and enables its own by
// its record count.
void TestShellIntegration::moduleWindowDocksAndAnswers() {
    Program program;
    QVERIFY(program.ok);
    QVERIFY(program.start());
    const int countries = countryCount(*program.fixture.module());
    QVERIFY(countries > 0);

    QPointer<CountriesModule> module = new CountriesModule(*program.fixture.module());
    module->setDocked(true);
    program.window->openModulePage(module);
    QTRY_COMPARE(Modulo_Activo(), module.data());
    auto* tabs = program.window->findChild<QTabBar*>(QStringLiteral("cxPCModulos"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Countries"));
    QCOMPARE(program.window->windowTitle(), QStringLiteral("Tovik Passwords 1.60 [Countries]"));

    // The shared actions reach the module as its messages.
    program.shared("AccCrear")->trigger();
    program.shared("AccEditar")->trigger();
    QTRY_COMPARE(module->received.size(), 2);
    QCOMPARE(module->received.at(0), std::make_pair(int(msg::kRecordCommand), 0));
    QCOMPARE(module->received.at(1), std::make_pair(int(msg::kRecordCommand), 1));

    // The record actions follow the count: none leaves only adding.
    module->Actualizar_Acciones(0);
    QVERIFY(module->act("AccCrear")->isEnabled());
    QVERIFY(!module->act("AccEditar")->isEnabled());
    QVERIFY(!module->act("AccEliminar")->isEnabled());
    module->Actualizar_Acciones(-1);
    QVERIFY(module->act("AccEditar")->isEnabled());
    QVERIFY(module->act("AccEliminar")->isEnabled());

    // The close command of the main window frees it with its page and tab.
    postWindowMessage(program.window.get(), msg::kCloseActiveModule);
    QTRY_VERIFY(module.isNull());
    QCOMPARE(tabs->count(), 0);
    QCOMPARE(Modulo_Activo(), nullptr);
    QCOMPARE(program.window->windowTitle(), QStringLiteral("Tovik Passwords 1.60"));
}

QTEST_MAIN(TestShellIntegration)
#include "tst_shell_integration.moc"
