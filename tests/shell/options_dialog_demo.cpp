// Opens the options dialog on its own over a temporary copy of the initial database, to look at
// it without the main window. Not installed.
//   options_dialog_demo [general|windows|appearance|folders|startup|security] [--inner N]
//                       [--password]
// --inner picks the inner page of "Windows" or "Appearance"; --password sets a program password
// first, so that the security page shows its switches enabled.
#include "data_folder_fixture.h"
#include "options/options_store.h"
#include "shell/form_opciones.h"
#include "shell/form_opciones_dialog.h"

#include <QApplication>
#include <QTabWidget>

using namespace tovik;

namespace {

std::optional<OptionsPage> pageNamed(const QString& name) {
    const QStringList names = {QStringLiteral("general"),    QStringLiteral("windows"),
                               QStringLiteral("appearance"), QStringLiteral("folders"),
                               QStringLiteral("startup"),    QStringLiteral("security")};
    const qsizetype index = names.indexOf(name.toLower());
    if (index < 0)
        return std::nullopt;
    return static_cast<OptionsPage>(index);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    test::DataFolderFixture fixture;
    if (!fixture.openModule())
        return 1;
    bool upgraded = false;
    bool obsolete = false;
    if (!Leer_Opciones(upgraded, obsolete))
        return 1;
    if (args.contains(QStringLiteral("--password"))) {
        if (!fixture.setProgramPassword(QStringLiteral("Demo1234")))
            return 1;
        optionsRecord().set(opt::fClaveGeneral, true);
        optionsRecord().set(opt::fClavePasswords, true);
        optionsRecord().set(opt::idleLockMinutes, quint8{15});
    }

    TFormOpciones form(*fixture.module());
    form.present(pageNamed(args.value(1)));
    if (const qsizetype at = args.indexOf(QStringLiteral("--inner"));
        at >= 0 && at + 1 < args.size()) {
        const int inner = args.at(at + 1).toInt();
        for (const char* name : {"WindowsPages", "AppearancePages"})
            if (auto* pages = form.findChild<QTabWidget*>(QString::fromLatin1(name)))
                pages->setCurrentIndex(inner);
    }
    form.show();
    return QApplication::exec();
}
