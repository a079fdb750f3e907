#pragma once

#include "records/form_editar_grupo_logic.h"
#include "shell/form_base.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tovik {

namespace engine {
class DataSet;
}

// The modal editor of a look-up table's row (a group or a country): its name, and for groups
// their notes. It works on the data set it is given, in the mode it is run with.
class LookupEditor : public QDialog, public tFormBase {
    Q_OBJECT
public:
    LookupEditor(engine::DataSet& table, int function, bool withNotes, QWidget* parent);
    ~LookupEditor() override;

    // Modes 1 edit, 2 new or copy, 3 delete. True when the editor closed with OK; a delete
    // without the editor shown (the options say not to show the record) is true once deleted.
    bool Editar(int mode, const QString& name = {});

    QLineEdit* nameEdit() const { return m_name; }
    QPlainTextEdit* notesEdit() const { return m_notes; }
    QPushButton* acceptButton() const { return m_accept; }

    void Actualizar_Boton_Aceptar();

    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepareFields(LookupEditMode mode);
    void BtnAceptarClick();
    bool changed() const;
    QString typedName() const;
    std::optional<QString> typedNotes() const;

    engine::DataSet& m_table;
    const int m_function;
    LookupEditMode m_mode = LookupEditMode::Edit;
    bool m_ready = false;
    QString m_initialName;
    QString m_initialNotes;
    QWidget* m_panel = nullptr;
    QLineEdit* m_name = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
};

class TFormEditarGrupo final : public LookupEditor {
    Q_OBJECT
public:
    TFormEditarGrupo(engine::DataSet& groups, int function, QWidget* parent);
    bool Editar_Grupo(int mode, const QString& name = {}) { return Editar(mode, name); }
};

} // namespace tovik
