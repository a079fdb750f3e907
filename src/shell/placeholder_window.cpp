#include "shell/placeholder_window.h"

#include "security/builtin_values.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tovik {

PlaceholderWindow::PlaceholderWindow(QWidget* parent)
    : QMainWindow(parent)
    , tFormBase(this) {
    setObjectName(QStringLiteral("FormPrincipal"));
    setWindowTitle(Titulo_Programa());
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel(Titulo_Programa(), central);
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 8);
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    auto* note = new QLabel(tr("The records windows are on their way.\n"
                               "Backup, restore and the care of the databases are in the Database "
                               "menu;\nthe command line lists, edits and backs up records: "
                               "tovik-cli --help"),
                            central);
    note->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(note);
    layout->addStretch();
    setCentralWidget(central);
    resize(640, 420);
}

} // namespace tovik
