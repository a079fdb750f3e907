#pragma once

#include "grids/config_naming.h"
#include "shell/form_base.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tovik::engine {
class Table;
}

// The editor of one named table configuration: its name and notes (mode 1), the name a layout is
// about to be saved under (mode 2), or the row about to be deleted (mode 3). The decisions are
// ConfigNaming's; the window shows and asks.
namespace tovik::grids {

class TFormEditarConfig : public QDialog, public tFormBase {
    Q_OBJECT
    Q_PROPERTY(int helpContext READ helpContext)
public:
    // The table holds the rows of BdConfig; modes 1 and 3 work on its current row.
    TFormEditarConfig(ConfigEditMode mode, engine::Table& table, const QString& formName, int user,
                      const QString& componentName, QWidget* parent = nullptr);
    ~TFormEditarConfig() override;

    int helpContext() const { return 515; }
    // Mode 2: the row saved, once the dialog was confirmed.
    qint64 savedRowId() const { return m_savedRowId; }

public Q_SLOTS:
    void BtnAceptarClick();
    void reject() override;

protected:
    void done(int result) override;

private:
    void Actualizar_Boton_Aceptar();
    void nameTyped();
    void fillNames();
    QString chosenName() const;
    bool changed() const;

    ConfigEditMode m_mode;
    engine::Table& m_table;
    std::unique_ptr<ConfigNaming> m_naming;
    QLineEdit* m_name = nullptr;
    QComboBox* m_names = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
    QString m_initialName;
    QString m_initialNotes;
    qint64 m_savedRowId = 0;
};

// Runs the editor as its mode asks; true when the user confirmed. Mode 3 deletes without the
// window when the options don't ask to see a record before deleting it.
bool Editar_Config(ConfigEditMode mode, engine::Table& table, const QString& formName, int user,
                   const QString& componentName, QWidget* parent = nullptr,
                   qint64* savedRowId = nullptr);

} // namespace tovik::grids
