// Stand-in until the list editor is built: an empty panel.
#include "records/grid_memo.h"

#include "security/password_prompts.h"

#include <QWidget>

namespace tovik {

class TFormGridMemo : public QWidget {};

GridMemoSetup siteListSetup() {
    GridMemoSetup setup;
    setup.captions = {QStringLiteral("Name"), QStringLiteral("Address"), QStringLiteral("User"),
                      QStringLiteral("Password 1"), QStringLiteral("Password 2")};
    setup.defaultShares = {30, 25, 15, 15, 15};
    setup.protectedColumns = {3, 4, 5};
    setup.accessCheck = [] { return Acceso_Campos_Confidenciales(); };
    return setup;
}

tGridMemo::tGridMemo(QWidget* hostPanel, engine::DataSet&, GridMemoSetup)
    : QObject(hostPanel) {}

tGridMemo::~tGridMemo() = default;

void tGridMemo::Cargar_Lista() {}
void tGridMemo::Guardar_Lista() {}
void tGridMemo::Refrescar_Lista() {}

QWidget* tGridMemo::window() const {
    return nullptr;
}

QAbstractItemView* tGridMemo::grid() const {
    return nullptr;
}

int tGridMemo::rowCount() const {
    return 0;
}

} // namespace tovik
