#pragma once

#include "grids/config_store.h"
#include "shell/form_base.h"

#include <QDialog>
#include <memory>

class QPushButton;
class QTableView;

namespace tovik::engine {
class Database;
class DataSetModel;
class Table;
} // namespace tovik::engine

// The list of the named table configurations of one view, for one user: the user picks the one
// to restore, and may rename or delete them on the way.
namespace tovik::grids {

class TFormConfig : public QDialog, public tFormBase {
    Q_OBJECT
public:
    TFormConfig(engine::Database& database, int user, const QString& formName,
                const QString& componentName, QWidget* parent = nullptr);
    ~TFormConfig() override;

    engine::Table& table() { return *m_table; }
    int user() const { return m_user; }
    // The row chosen (the current one), 0 when the list is empty.
    qint64 currentRowId() const;

public Q_SLOTS:
    // Asks, and closes with OK on "Yes".
    void BtnRestaurarClick();
    void BtnEditarClick();
    void BtnBorrarClick();

private:
    void followCurrentRow();
    void showCurrentRow();
    void updateButtons();

    const int m_user;
    const QString m_formName;
    const QString m_componentName;
    std::unique_ptr<engine::Table> m_table; // "TblConfig"
    engine::DataSetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_close = nullptr;
};

// The grid menu's "save named": the naming dialog, then the active view's layout into the row
// named.
void Grabar_Config_Usuario(ConfigStore& store, StoredLayoutControl& grid, int user,
                           engine::Database& database, QWidget* parent = nullptr);

// The grid menu's "restore named": the list, then the chosen layout applied to the active view
// (its default when it can't be).
void Restaurar_Config_Usuario(ConfigStore& store, StoredLayoutControl& grid, int user,
                              engine::Database& database, QWidget* parent = nullptr);

} // namespace tovik::grids
