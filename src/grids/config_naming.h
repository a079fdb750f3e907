#pragma once

#include "util/result.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tovik::engine {
class DataSet;
class Table;
} // namespace tovik::engine

// What the configuration editor decides, without its window: the captions of its three modes,
// renaming and deleting a named configuration, and naming a new one. While a new one is being
// named, every name typed that is not yet in the list gets a provisional row (fBorrar True), so
// that the list can offer it; those left unchosen are deleted when the naming ends, confirmed or
// not.
namespace tovik::grids {

enum class ConfigEditMode { Edit = 1, Add = 2, Delete = 3 };

// "Edit table configuration", "Add ..." ("Copy ..." when the table copies on append),
// "Delete ...".
QString configEditorCaption(ConfigEditMode mode, bool copyOnAppend);

// The named configurations of one view for one user:
// "pUsuario = 0 and sForm = 'FormX' and sComponente = 'View' and fUsuario".
QString namedConfigFilter(int user, const QString& formName, const QString& componentName);

// Mode 1: the current row's name and notes.
Result<void> renameConfig(engine::DataSet& table, const QString& name, const QString& notes);

// Mode 3: deletes the current row, after the delete question when the options ask for one;
// false when the user declined.
Result<bool> deleteConfig(engine::DataSet& table);

// Mode 2 on the editor's table (rows of BdConfig): begin() starts a new row; typeName() gives a
// new name its provisional row and makes it the row being edited; confirm() saves the row under
// the chosen name (asking before it overwrites an existing configuration) and leaves it current.
class ConfigNaming {
public:
    ConfigNaming(engine::Table& table, QString formName, int user, QString componentName);
    ~ConfigNaming();
    ConfigNaming(const ConfigNaming&) = delete;
    ConfigNaming& operator=(const ConfigNaming&) = delete;

    Result<void> begin();
    // The names the list offers: the named configurations of this view, provisional ones too.
    QStringList names() const;
    Result<void> typeName(const QString& name, const QString& notes);
    // True when the configuration is saved under the name and is the current row; false when
    // the user would not overwrite an existing one (the naming goes on).
    Result<bool> confirm(const QString& name, const QString& notes);
    // The Id of the table's current row.
    qint64 rowId() const;
    // Cancels a pending change and deletes every provisional row left; begin() may follow.
    void end();

private:
    bool locateNamed(const QString& name);
    Result<void> editNamed(const QString& name);
    Result<bool> saveCurrent(const QString& name, const QString& notes);
    bool isNamed(const QString& name, bool provisional) const;
    QString listFilter() const { return namedConfigFilter(m_user, m_form, m_component); }

    engine::Table& m_table;
    const QString m_form;
    const int m_user;
    const QString m_component;
    std::unique_ptr<engine::Table> m_list; // "TblConfigAux"
};

} // namespace tovik::grids
