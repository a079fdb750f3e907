#pragma once

#include "data/maintenance.h"
#include "shell/busy_dialog.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The dialog that compresses or repairs every table of the database folder.
namespace tovik {

class TFormModuloDatos;

class TFormReindexarBD : public BusyDialog {
    Q_OBJECT
    Q_PROPERTY(int helpContext READ helpContext)
public:
    TFormReindexarBD(TFormModuloDatos& dataModule, MaintenanceMode maintenanceMode,
                     QWidget* parent = nullptr);

    MaintenanceMode maintenanceMode() const { return m_maintenanceMode; }
    int helpContext() const;
    // Whether the action ran and every table was processed.
    bool workDone() const { return m_workDone; }
    QProgressBar* ProgressBar() const { return m_bar; }

    bool confirmFirst = true; // ask before starting

public Q_SLOTS:
    // Asks, then compresses or repairs with progress on the dialog's own bar, and closes.
    void BtnAceptarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TFormModuloDatos& m_dataModule;
    MaintenanceMode m_maintenanceMode;
    QLabel* m_info = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_workDone = false;
};

// The main window's compress and repair commands: creates the dialog, shows it modally and frees
// it. True when the action ran and every table was processed.
bool runMaintenanceDialog(QWidget* parent, TFormModuloDatos& dataModule,
                          MaintenanceMode maintenanceMode);

} // namespace tovik
