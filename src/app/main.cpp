#include "security/builtin_values.h"
#include "shell/placeholder_window.h"
#include "shell/program_folders.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tovik-passwords"));
    QApplication::setApplicationDisplayName(tovik::Nombre_Programa());
    QApplication::setApplicationVersion(tovik::Version_Programa());

    const QString dataFolder = tovik::Elegir_Directorio_Datos(QApplication::arguments().mid(1));
    QDir().mkpath(dataFolder);
    tovik::setDirectorioDatosPrograma(dataFolder);
    QDir::setCurrent(dataFolder);

    tovik::PlaceholderWindow window;
    window.show();
    return QApplication::exec();
}
