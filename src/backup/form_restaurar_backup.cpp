/*
 * Builds the restore dialog and runs a restore from it. On construction it reads the stored
 * options to propose the archive of the latest backup and to show that backup's date. The browse
 * button asks chooseFile for an archive. Restore runs a RestoreProcedure under the busy flag, with
 * its progress on the bar. The outcome then decides whether the dialog closes with OK, closes
 * without it, or stays open for another choice. runRestoreDialog shows the dialog modally.
 */
#include "backup/form_restaurar_backup.h"

#include "backup/backup_names.h"
#include "backup/backup_procedure.h"
#include "errors/form_avisos.h"
#include "options/options_store.h"
#include "options/translation.h"
#include "security/builtin_values.h"
#include "shell/browse_row.h"
#include "shell/busy_dialog.h"
#include "shell/dialog_look.h"
#include "shell/gradient_panel.h"
#include "util/colours.h"
#include "util/day_number.h"
#include "util/paths.h"
#include "util/system_services.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tovik {

namespace {

constexpr int kInfoWidth = 380;

const QString kInfo = QStringLiteral(
    "Warning: if you restore a backup, the current information of the program will be replaced "
    "by the information contained in the backup file.\r\rBe sure to restore the most recent "
    "data.");

// Opens only an existing file. A cancelled dialog or an empty selection yields an empty string,
// which BtnDirBackupClick takes as "leave the field as it is".
QString defaultFileChooser(QWidget* parent, const TFormRestaurarBackup::FileRequest& request) {
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// The archive of the latest backup, when it is still where that backup put it.
QString latestArchive(const OptionsRecord& options) {
    // A day number of 0 means no backup is recorded, so nothing is proposed.
    const double latest = options.get(opt::dFechaUltimoBackup);
    const QString folder = options.get(opt::sDirBackup);
    if (latest == 0 || folder.trimmed().isEmpty())
        return {};
    const QDate date = fromDayNumber(latest).date();
    if (!date.isValid())
        return {};
    // The path is rebuilt from the stored folder, the naming choice (any nonzero value counts as
    // true) and the date. It is proposed only if a regular file is there, so a moved or deleted
    // archive leaves the field empty and Restore disabled.
    const QString path = backupArchivePath(folder, options.get(opt::iNombreFichBackup) != 0, date);
    return QFileInfo(path).isFile() ? QDir::toNativeSeparators(path) : QString();
}

void applyHighlight(QLabel* label, Colour colour) {
    // Without a highlight colour, the label keeps the colour the style gives it.
    if (colour == opt::kNoColour)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(redOf(colour), greenOf(colour), blueOf(colour)));
    label->setPalette(palette);
}

} // namespace

TFormRestaurarBackup::TFormRestaurarBackup(TFormModuloDatos* dataModule, QWidget* parent)
    : BusyDialog(parent)
    , chooseFile(defaultFileChooser)
    , m_dataModule(dataModule) {
    setObjectName(QStringLiteral("FormRestaurarBackup"));
    // CustomizeWindowHint drops Qt's default title-bar buttons, so only the hints listed here
    // appear.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Restaurar una copia de seguridad"));

    GradientPanel* shader = gradientPanel(this);

    QLabel* icon = messageIcon(QStyle::SP_MessageBoxWarning, shader);
    m_info = messageLabel(QStringLiteral("LblInfo"), displayedText(kInfo), kInfoWidth, shader);
    auto* infoRow = new QHBoxLayout;
    infoRow->setSpacing(12);
    infoRow->addWidget(icon, 0, Qt::AlignTop);
    infoRow->addWidget(m_info);

    m_file = new QLineEdit(shader);
    m_file->setObjectName(QStringLiteral("edFichBackup"));
    auto* fileRow =
        browseRow(m_file, QStringLiteral("BtnDirBackup"),
                  QStringLiteral("Buscar copia de seguridad"), [this] { BtnDirBackupClick(); });
    auto* fileCaption = new QLabel(QStringLiteral("&Fichero de backup a restaurar:"), shader);
    fileCaption->setObjectName(QStringLiteral("LblFichBackup"));
    fileCaption->setBuddy(m_file);

    m_lastBackup = new QLabel(shader);
    m_lastBackup->setObjectName(QStringLiteral("LblFechaUltBackup"));
    m_lastBackup->setTextFormat(Qt::PlainText);
    m_lastBackup->setProperty(kDynamicTextProperty, true);
    auto* lastCaption = new QLabel(QStringLiteral("Último backup:"), shader);
    lastCaption->setObjectName(QStringLiteral("LblUltBackup"));
    auto* lastRow = new QHBoxLayout;
    lastRow->setSpacing(8);
    lastRow->addWidget(lastCaption);
    lastRow->addWidget(m_lastBackup, 1);

    m_bar = Barra_Progreso(shader);

    auto* shaderLayout = new QVBoxLayout(shader);
    shaderLayout->setContentsMargins(20, 16, 20, 16);
    shaderLayout->setSpacing(10);
    shaderLayout->addLayout(infoRow);
    shaderLayout->addSpacing(4);
    shaderLayout->addWidget(fileCaption);
    shaderLayout->addLayout(fileRow);
    shaderLayout->addLayout(lastRow);
    shaderLayout->addWidget(m_bar);

    m_accept = dialogButton(QStringLiteral("BtnAceptar"), QStringLiteral("&Restaurar"), this);
    m_cancel = dialogButton(QStringLiteral("BtnCancelar"), QStringLiteral("&Cancelar"), this);
    m_accept->setDefault(true);
    layOutDialog(this, shader, m_accept, m_cancel, 20);

    // This runs before textChanged is connected, so filling the field here does not update the
    // button; showStoredOptions therefore updates it itself at its end.
    showStoredOptions();

    connect(m_file, &QLineEdit::textChanged, this, [this] { Actualizar_Boton_Aceptar(); });
    connect(m_accept, &QPushButton::clicked, this, &TFormRestaurarBackup::BtnAceptarClick);
    connect(m_cancel, &QPushButton::clicked, this, &TFormRestaurarBackup::reject);
}

void TFormRestaurarBackup::showStoredOptions() {
    const OptionsRecord& options = optionsRecord();
    m_lastBackup->setText(
        lastBackupText(options.get(opt::dFechaUltimoBackup), currentDateTime().date()));
    applyHighlight(m_lastBackup, options.get(opt::cTextoResaltado));
    m_file->setText(latestArchive(options));
    // The caret goes to the end so that a long path shows its file name rather than its start.
    m_file->setCursorPosition(static_cast<int>(m_file->text().size()));
    Actualizar_Boton_Aceptar();
}

void TFormRestaurarBackup::Actualizar_Boton_Aceptar() {
    // A field holding only spaces still counts as filled; the procedure then reports that the file
    // does not exist.
    m_accept->setEnabled(!isBusy() && !m_file->text().isEmpty());
}

void TFormRestaurarBackup::enableButtons(bool enabled) {
    m_cancel->setEnabled(enabled);
    // Re-enabling re-derives Restore from the busy flag and the field instead of enabling it
    // outright.
    if (enabled)
        Actualizar_Boton_Aceptar();
    else
        m_accept->setEnabled(false);
}

void TFormRestaurarBackup::BtnDirBackupClick() {
    if (isBusy() || !chooseFile)
        return;
    // Only a full path names a folder: a bare or relative name would resolve against the
    // program's working folder, the data folder, and the chooser would open there.
    const QFileInfo typed(m_file->text().trimmed());
    // For a typed path such as C:\copies\x.bck, the chooser starts in C:\copies.
    const QString current = typed.isAbsolute() ? typed.absolutePath() : QString();
    FileRequest request;
    request.title = QStringLiteral("Select the backup file to restore");
    // Both the typed folder and the stored backup folder go to Carpeta_Inicial, which picks where
    // the chooser starts.
    request.folder = Carpeta_Inicial(current, optionsRecord().get(opt::sDirBackup));
    request.filter = QStringLiteral("Backup %1 (*%2)").arg(Nombre_Programa(), kExtensionBackup);
    request.defaultSuffix = kExtensionBackup;
    const QString chosen = chooseFile(this, request);
    if (chosen.isEmpty())
        return;
    // Native separators match the form in which latestArchive proposes a path.
    m_file->setText(QDir::toNativeSeparators(chosen));
    m_file->setCursorPosition(static_cast<int>(m_file->text().size()));
}

void TFormRestaurarBackup::BtnAceptarClick() {
    // This also guards against a direct call while the button is disabled, for example with an
    // empty field.
    if (isBusy() || !m_accept->isEnabled())
        return;
    {
        enableButtons(false);
        const BusyFlag busy(*this);
        m_bar->setValue(0);
        RestoreRun run;
        run.progress = progressOnBar(m_bar);
        RestoreProcedure procedure(m_dataModule, m_file->text(), std::move(run));
        // run() discards whatever it unpacked before returning, so nothing staged outlives this
        // scope.
        m_lastOutcome = procedure.run();
    }
    // m_lastOutcome was set just above, so it always holds a value here.
    switch (*m_lastOutcome) {
    case RestoreOutcome::Restored:
        accept();
        return;
    case RestoreOutcome::Failed:
        // The user has been told and the tables are as they were: nothing for the caller to
        // redo, so the dialog closes without OK.
        QDialog::reject();
        return;
    // These outcomes change nothing on disk. The bar is cleared and the buttons come back, so that
    // the user can pick another file or retry.
    case RestoreOutcome::Declined:
    case RestoreOutcome::NotFound:
    case RestoreOutcome::NotABackup:
    case RestoreOutcome::AccessDenied:
        break;
    }
    m_bar->setValue(0);
    enableButtons(true);
    m_file->setFocus(Qt::OtherFocusReason);
}

void TFormRestaurarBackup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_file->setFocus(Qt::OtherFocusReason);
    // Showing a dialog focuses its edit as if by Tab, which selects the whole text; the caret
    // goes to the end of the proposed file instead, once the dialog is up.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_file->deselect();
            m_file->setCursorPosition(static_cast<int>(m_file->text().size()));
        },
        Qt::QueuedConnection);
}

bool runRestoreDialog(QWidget* parent, TFormModuloDatos* dataModule) {
    // The dialog lives on the stack and is freed on return. Only Restored closes it with OK;
    // Failed closes it without, and the other outcomes keep it open until Cancel.
    TFormRestaurarBackup form(dataModule, parent);
    return form.exec() == QDialog::Accepted;
}

} // namespace tovik
