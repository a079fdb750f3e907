#pragma once

#include "records/search_rules.h"
#include "shell/form_base.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tovik {

namespace grids {
class GridViewBase;
}

// The text search: walks the records of a data set (through the rows a grid shows, in its order,
// when the grid holds every row) until a field holds the text. One dialog serves the whole run, so
// that its list keeps the texts searched and a repeated search knows what to look for.
class TFormBuscarTexto final : public QDialog, public tFormBase {
    Q_OBJECT
public:
    explicit TFormBuscarTexto(QWidget* parent = nullptr);
    ~TFormBuscarTexto() override;

    // Shows the dialog modally over the data set. again: the search runs at once from the record
    // after the current one. caption: what is searched ("Table configuration"); pluralName serves
    // when it is empty. The data set ends on the record found, or where it was.
    void Buscar_Texto(engine::DataSet& dataSet, bool again, grids::GridViewBase* grid,
                      const QString& caption, const QString& pluralName = {});

    // Whether the dialog holds a text to search again.
    bool hasSearchText() const;
    // What the last call ended with.
    bool found() const { return m_found; }
    bool cancelled() const { return m_cancelled; }

    void BtnAceptarClick();
    void BtnCancelarClick();
    // Cancel, Escape and closing the window: a search that runs stops.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillFields(engine::DataSet& dataSet);
    void Actualizar_Boton_Aceptar();
    void showFieldType();
    void enableInputs(bool enabled);
    SearchRequest request() const;
    std::optional<QList<int>> gridOrder();
    void rememberText();

    QComboBox* cbCampoBusqueda;
    QComboBox* cbTextoBuscado;
    QCheckBox* chbTextoExacto;
    QCheckBox* chbCaseSensitive;
    QCheckBox* chbBuscarDesdeInicio;
    QLabel* PanelTipoCampo;
    QProgressBar* ProgressBar;
    QLabel* Imagen;
    QPushButton* BtnAceptar;
    QPushButton* BtnCancelar;

    engine::DataSet* m_dataSet = nullptr;
    QPointer<grids::GridViewBase> m_grid;
    QStringList m_fieldNames; // parallel to the field list, after "In all fields"
    bool m_again = false;
    bool m_searching = false;
    bool m_searched = false;
    bool m_found = false;
    bool m_cancelled = false;
};

} // namespace tovik
