#pragma once

#include "engine/query.h"
#include "records/locate_query.h"
#include "shell/form_base.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace tovik {

namespace engine {
class DataSetModel;
}

// The locate dialog: the records whose name holds the typed text, listed while the user types;
// OK gives the key of the chosen one. A new dialog serves every call.
class TFormLocalizarRegistro final : public QDialog, public tFormBase {
    Q_OBJECT
public:
    TFormLocalizarRegistro(engine::Database& database, const LocateRequest& request,
                           QWidget* parent = nullptr);
    ~TFormLocalizarRegistro() override;

    // The key of the record chosen, or -1.
    qint64 chosenKey() const { return m_key; }
    engine::Query& query() { return m_query; }

    // Lists the records for the text typed now (the timer's work).
    void TimerTimer();
    void BtnAceptarClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void Aplicar_Apariencia() override;

private:
    void openQuery();
    void showCount();

    LocateRequest m_request;
    engine::Query m_query;
    engine::DataSetModel* m_model = nullptr;
    QLineEdit* edTexto;
    QLabel* PanelNumReg;
    QTableView* GridDatos;
    QLabel* LblInfo;
    QTimer* Timer;
    QPushButton* BtnAceptar;
    QPushButton* BtnCancelar;
    qint64 m_key = -1;
};

// Shows the locate dialog modally; the key of the record chosen, or -1.
qint64 Localizar_Registro(engine::Database& database, const LocateRequest& request,
                          QWidget* parent = nullptr);

} // namespace tovik
