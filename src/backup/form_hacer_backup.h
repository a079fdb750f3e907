#pragma once

#include "shell/busy_dialog.h"

#include <functional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

// The dialog that writes a backup of the database folder: where to, under which name, in how
// many volumes; the backup itself runs in performBackup with the progress on this dialog.
namespace tovik {

class TFormModuloDatos;

class TFormHacerBackup : public BusyDialog {
    Q_OBJECT
    Q_PROPERTY(int helpContext READ helpContext)
public:
    // dataModule may be null (before the data modules exist).
    explicit TFormHacerBackup(TFormModuloDatos* dataModule = nullptr, QWidget* parent = nullptr);

    // Asks for a folder: the dialog's owner, the title and the folder to start in. The chosen
    // folder, or empty when the user cancelled. Tests put their own in place.
    using FolderChooser =
        std::function<QString(QWidget* parent, const QString& title, const QString& start)>;
    FolderChooser Elegir_Carpeta;

    int helpContext() const { return 420; }
    // Whether an archive was written.
    bool workDone() const { return m_workDone; }
    // The archive path for the folder and naming choice shown now.
    QString chosenArchivePath() const;
    // Bytes per volume as chosen; 0 = one file.
    qint32 chosenVolumeSize() const;
    QProgressBar* ProgressBar() const { return m_bar; }

public Q_SLOTS:
    // Asks what has to be asked, writes the archive and closes.
    void BtnAceptarClick();
    void BtnDirBackupClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showStoredOptions();
    void showFileName();
    void Actualizar_Boton_Aceptar();
    bool nameWithoutDate() const;
    QString chosenFolder() const;

    TFormModuloDatos* m_dataModule;
    QLineEdit* m_dir = nullptr;
    QGroupBox* m_naming = nullptr;
    QButtonGroup* m_namingChoice = nullptr;
    QSpinBox* m_volume = nullptr;
    QLabel* m_padlock = nullptr;
    QLabel* m_protection = nullptr;
    QLabel* m_lastBackup = nullptr;
    QLabel* m_fileName = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_workDone = false;
};

// The main window's backup command and the structure upgrade's offer: creates the dialog, shows
// it modally and frees it. True when an archive was written.
bool Hacer_Backup(QWidget* parent = nullptr, TFormModuloDatos* dataModule = nullptr);

} // namespace tovik
