#pragma once

#include "backup/restore_procedure.h"
#include "shell/busy_dialog.h"

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The dialog that puts a backup back in place of the database folder's tables: which archive,
// a warning, and the restore itself (RestoreProcedure) with its progress on this dialog.
namespace tovik {

class TFormModuloDatos;

class TFormRestaurarBackup : public BusyDialog {
    Q_OBJECT
    Q_PROPERTY(int helpContext READ helpContext)
public:
    // dataModule may be null.
    explicit TFormRestaurarBackup(TFormModuloDatos* dataModule = nullptr,
                                  QWidget* parent = nullptr);

    // What the file chooser is asked for.
    struct FileRequest {
        QString title;
        QString folder;        // where it starts
        QString filter;        // "Description (*.ext)"
        QString defaultSuffix; // ".bck"
    };
    // Asks for an existing file: the chosen path, or empty when the user cancelled. Tests put
    // their own in place.
    using FileChooser = std::function<QString(QWidget* parent, const FileRequest& request)>;
    FileChooser chooseFile;

    int helpContext() const { return 430; }
    // How the last restore started here ended; nothing before the first one.
    std::optional<RestoreOutcome> lastOutcome() const { return m_lastOutcome; }
    QProgressBar* ProgressBar() const { return m_bar; }

public Q_SLOTS:
    // Restores the chosen archive; closes with OK once it is in place. A question answered
    // "No" or an archive refused leaves the dialog open for another choice.
    void BtnAceptarClick();
    void BtnDirBackupClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showStoredOptions();
    void Actualizar_Boton_Aceptar();
    void enableButtons(bool enabled);

    TFormModuloDatos* m_dataModule;
    QLabel* m_info = nullptr;
    QLineEdit* m_file = nullptr;
    QLabel* m_lastBackup = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
    std::optional<RestoreOutcome> m_lastOutcome;
};

// The main window's restore command: creates the dialog, shows it modally and frees it. True
// when it closed with OK, that is when the backup was restored.
bool runRestoreDialog(QWidget* parent, TFormModuloDatos* dataModule);

} // namespace tovik
