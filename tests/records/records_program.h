// The program's main window over a data folder with the initial tables, given the records
// window as the start-up gives it: the fixture of the tests that go through the real windows.
#pragma once

#include "data/modulo_datos.h"
#include "data_folder_fixture.h"
#include "grids/grid_services_state.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "options/options_store.h"
#include "records/form_bd_ppal.h"
#include "records/lookup_modules.h"
#include "shell/active_module.h"
#include "shell/form_principal.h"
#include "test_support.h"
#include "util/help.h"
#include "util/program_folders.h"

#include <QTest>
#include <memory>

namespace tovik::test {

class NoHelp final : public HelpViewer {
public:
    void showTopic(int) override {}
    void showContents() override {}
    void showIndex() override {}
};

// The program's main window over a data folder with the initial tables, given the records
// window as the start-up gives it.
struct Program {
    Program() {
        setDirectorioDatosPrograma(fixture.path());
        optionsStore().reset();
        ok = fixture.openModule();
        bool upgraded = false;
        bool obsolete = false;
        ok = ok && Leer_Opciones(upgraded, obsolete).ok();
        grids::Iniciar_UtilDevExpress(
            *fixture.module(),
            []() -> std::optional<GridQuery> {
                QWidget* active = Modulo_Activo();
                const grids::tInfocxGrid* info = grids::infoOf(
                    active ? active->findChild<grids::GridWidget*>(QStringLiteral("cxGrid"))
                           : nullptr);
                return info ? info->gridQuery() : std::nullopt;
            },
            {}, {});
    }
    ~Program() {
        window.reset();
        ActiveModule::instance().set(nullptr);
    }

    bool start() {
        window = std::make_unique<TFormPrincipal>(*fixture.module());
        TFormModuloDatos& module = *fixture.module();
        window->setModuleFactories(
            {[&module](QWidget* owner) -> QWidget* { return new TFormBdPpal(module, owner); },
             [&module](QWidget* owner) { openGroupsModule(module, owner); },
             [&module](QWidget* owner) { openCountriesModule(module, owner); }});
        window->show();
        return QTest::qWaitFor([this] { return window->isReady(); }, 5000);
    }

    TFormBdPpal* records() const { return window->findChild<TFormBdPpal*>(); }
    TFormModuloDatos& module() const { return *fixture.module(); }

    test::DataFolderFixture fixture;
    test::ScriptedWarning warning; // the offer of a password is declined
    const ScopedService<OptionalWarningService> warningScope{warning};
    NoHelp help;
    const ScopedService<HelpViewer> helpScope{help};
    test::FakeClipboard clipboard;
    std::unique_ptr<TFormPrincipal> window;
    bool ok = false;
};

} // namespace tovik::test
