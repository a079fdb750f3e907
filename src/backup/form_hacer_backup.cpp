/*
 * Shows the backup dialog: the folder row, the naming choice, the volume size, the protection
 * state and the date of the latest backup, all filled from the options record. Aceptar saves a
 * changed naming choice and asks confirmBackupTarget for the archive path. It then runs
 * performBackup with progress on the dialog's bar, while busy and with both buttons disabled. The
 * dialog then closes, accepted only when an archive was written, and Hacer_Backup shows it modally
 * and returns that outcome. Aceptar is enabled only while the trimmed folder is not empty, and the
 * file name label follows the naming buttons.
 */
#include "backup/form_hacer_backup.h"

#include "backup/backup_names.h"
#include "backup/backup_procedure.h"
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "options/translation.h"
#include "shell/browse_row.h"
#include "shell/busy_dialog.h"
#include "shell/control_helpers.h"
#include "shell/dialog_look.h"
#include "shell/gradient_panel.h"
#include "util/paths.h"
#include "util/system_services.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tovik {

namespace {

// The pixmap is drawn at the label's fixed size, so it is never scaled.
constexpr int kPadlockSize = 32;
constexpr int kEditWidth = 340;
// Volumes are counted in millions of bytes; the largest keeps a volume within 32 bits.
constexpr int kMaxVolumeMB = 2000;
// 2000 × 1,000,000 = 2,000,000,000 bytes, which is below the qint32 limit of 2,147,483,647, so
// chosenVolumeSize cannot overflow.
constexpr qint32 kBytesPerMB = 1000000;

// A padlock drawn in place: closed when the backup is protected, its shackle lifted when not.
QPixmap padlock(bool closed, int size) {
    // The transparent fill lets only the drawn lock show over the panel.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);

    // Every coordinate is a fraction of the size; at 32 the body is 20.48 by 15.36 starting at
    // (5.76, 14.72), and an open lock lifts the shackle by 2.56.
    const qreal s = size;
    const QRectF body(s * 0.18, s * 0.46, s * 0.64, s * 0.48);
    const qreal lift = closed ? 0.0 : s * 0.08;
    const qreal left = s * 0.32;
    const qreal right = s * 0.68;
    const QRectF arc(left, s * 0.08 - lift, right - left, s * 0.40);
    QPainterPath shackle;
    // The left leg starts at the body's top edge, so the shackle meets the body.
    shackle.moveTo(left, body.top());
    shackle.lineTo(left, arc.center().y());
    // Starting at 180 degrees with a -180 sweep, the arc runs over the top of its rectangle from
    // its left middle to its right middle.
    shackle.arcTo(arc, 180, -180);
    // Open, the right leg stops short of the body.
    shackle.lineTo(right, closed ? body.top() : arc.center().y() + s * 0.04);
    // A thick pen with round caps draws the shackle, and the body drawn afterwards covers the
    // lower ends of the legs.
    painter.setPen(QPen(QColor(110, 110, 120), s * 0.09, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shackle);

    painter.setPen(QPen(QColor(140, 100, 10), s * 0.04));
    painter.setBrush(closed ? QColor(224, 172, 40) : QColor(200, 200, 200));
    painter.drawRoundedRect(body, s * 0.06, s * 0.06);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 50, 30));
    // The keyhole is a circle a little above the body's centre with a slot below it.
    const QPointF hole(body.center().x(), body.center().y() - s * 0.04);
    painter.drawEllipse(hole, s * 0.06, s * 0.06);
    painter.drawRect(QRectF(hole.x() - s * 0.025, hole.y(), s * 0.05, s * 0.14));
    return pixmap;
}

// A buddy lets the caption's & mnemonic move the focus to that widget.
QLabel* caption(const QString& name, const QString& text, QWidget* parent,
                QWidget* buddy = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// Plain text, so dates and file names are shown as they are and never read as markup.
QLabel* plainLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QDate today() {
    return currentDateTime().date();
}

} // namespace

// Elegir_Carpeta starts as chooseFolder; when it is empty, the folder button does nothing.
TFormHacerBackup::TFormHacerBackup(TFormModuloDatos* dataModule, QWidget* parent)
    : BusyDialog(parent)
    , Elegir_Carpeta(chooseFolder)
    , m_dataModule(dataModule) {
    setObjectName(QStringLiteral("FormHacerBackup"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Realizar una copia de seguridad"));

    GradientPanel* shader = gradientPanel(this);

    m_dir = new QLineEdit(shader);
    m_dir->setObjectName(QStringLiteral("edDirBackup"));
    m_dir->setMinimumWidth(kEditWidth);
    auto* folderRow =
        browseRow(m_dir, QStringLiteral("BtnDirBackup"), QStringLiteral("Select a directory"),
                  [this] { BtnDirBackupClick(); });

    m_naming = new QGroupBox(QStringLiteral(" Nombre del fichero de backup "), shader);
    m_naming->setObjectName(QStringLiteral("rgNombreFich"));
    // The button ids carry the choice, 0 for today's date and 1 for no date; nameWithoutDate and
    // showStoredOptions depend on these ids.
    m_namingChoice = new QButtonGroup(m_naming);
    auto* withDate = new QRadioButton(QStringLiteral("Con la &fecha de hoy"), m_naming);
    auto* withoutDate = new QRadioButton(QStringLiteral("&Sin fecha"), m_naming);
    m_namingChoice->addButton(withDate, 0);
    m_namingChoice->addButton(withoutDate, 1);
    auto* namingLayout = new QHBoxLayout(m_naming);
    namingLayout->addWidget(withDate);
    namingLayout->addWidget(withoutDate);
    namingLayout->addStretch();

    m_volume = new QSpinBox(shader);
    m_volume->setObjectName(QStringLiteral("spVolumen"));
    m_volume->setRange(0, kMaxVolumeMB);
    m_volume->setValue(0);
    m_volume->setToolTip(QStringLiteral("0 = one file"));
    auto* volumeRow = new QHBoxLayout;
    volumeRow->setSpacing(6);
    volumeRow->addWidget(caption(QStringLiteral("LblVolumen"),
                                 QStringLiteral("Split into volumes of"), shader, m_volume));
    volumeRow->addWidget(m_volume);
    volumeRow->addWidget(caption(QStringLiteral("LblMegas"), QStringLiteral("MB"), shader));
    volumeRow->addStretch();

    m_padlock = new QLabel(shader);
    m_padlock->setObjectName(QStringLiteral("ImgCandado"));
    m_padlock->setFixedSize(kPadlockSize, kPadlockSize);
    m_protection = plainLabel(QStringLiteral("LblCandado"), shader);
    m_protection->setProperty(kDynamicTextProperty, true);
    applyMessageStyle(m_protection);
    auto* protectionRow = new QHBoxLayout;
    protectionRow->setSpacing(8);
    protectionRow->addWidget(m_padlock);
    protectionRow->addWidget(m_protection, 1);

    m_lastBackup = plainLabel(QStringLiteral("LblFechaUltBackup"), shader);
    m_lastBackup->setProperty(kDynamicTextProperty, true);
    m_fileName = plainLabel(QStringLiteral("LblNombreFich"), shader);
    m_fileName->setProperty(kDynamicTextProperty, true);
    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(8);
    facts->addWidget(
        caption(QStringLiteral("LblUltBackup"), QStringLiteral("Último backup:"), shader), 0, 0);
    facts->addWidget(m_lastBackup, 0, 1);
    facts->addWidget(caption(QStringLiteral("LblFichero"), QStringLiteral("Fichero:"), shader), 1,
                     0);
    facts->addWidget(m_fileName, 1, 1);
    facts->setColumnStretch(1, 1);

    m_bar = Barra_Progreso(shader);

    auto* shaderLayout = new QVBoxLayout(shader);
    shaderLayout->setContentsMargins(20, 16, 20, 16);
    shaderLayout->setSpacing(10);
    shaderLayout->addWidget(
        caption(QStringLiteral("LblDirBackup"),
                QStringLiteral("&Directorio de destino de la copia de seguridad:"), shader, m_dir));
    shaderLayout->addLayout(folderRow);
    shaderLayout->addWidget(m_naming);
    shaderLayout->addLayout(volumeRow);
    shaderLayout->addLayout(protectionRow);
    shaderLayout->addLayout(facts);
    shaderLayout->addWidget(m_bar);

    m_accept = dialogButton(QStringLiteral("BtnAceptar"), QStringLiteral("&Aceptar"), this);
    m_cancel = dialogButton(QStringLiteral("BtnCancelar"), QStringLiteral("&Cancelar"), this);
    m_accept->setDefault(true);
    layOutDialog(this, shader, m_accept, m_cancel, 20);

    // The fields are filled before the signals are connected, so showStoredOptions updates the
    // name label and Aceptar itself.
    showStoredOptions();

    connect(m_dir, &QLineEdit::textChanged, this, [this] { Actualizar_Boton_Aceptar(); });
    // idToggled also fires for the button that was switched off, so only the checked one refreshes
    // the name.
    connect(m_namingChoice, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            showFileName();
    });
    connect(m_accept, &QPushButton::clicked, this, &TFormHacerBackup::BtnAceptarClick);
    connect(m_cancel, &QPushButton::clicked, this, &TFormHacerBackup::reject);
}

void TFormHacerBackup::showStoredOptions() {
    const OptionsRecord& options = optionsRecord();
    m_dir->setText(options.get(opt::sDirBackup));
    const bool remembered = options.get(opt::fParamVentanas);
    // The stored naming choice counts only when fParamVentanas is set; e.g. with fParamVentanas
    // off and iNombreFichBackup 1, the dialog still starts with today's date.
    const int choice = remembered && options.get(opt::iNombreFichBackup) != 0 ? 1 : 0;
    m_namingChoice->button(choice)->setChecked(true);
    showFileName();

    const bool protectedBackup = options.get(opt::fHayClave);
    m_padlock->setPixmap(padlock(protectedBackup, kPadlockSize));
    m_protection->setText(protectedBackup
                              ? QStringLiteral("The backup will be protected with the current "
                                               "password")
                              : QStringLiteral("The backup will be unprotected"));
    // A stored day number of 0 shows "No backup available".
    m_lastBackup->setText(lastBackupText(options.get(opt::dFechaUltimoBackup), today()));
    Actualizar_Boton_Aceptar();
}

bool TFormHacerBackup::nameWithoutDate() const {
    return m_namingChoice->checkedId() == 1;
}

// Trimmed, so every use (the path, Aceptar, the focus and the chooser's start) ignores surrounding
// blanks.
QString TFormHacerBackup::chosenFolder() const {
    return m_dir->text().trimmed();
}

QString TFormHacerBackup::chosenArchivePath() const {
    return backupArchivePath(chosenFolder(), nameWithoutDate(), today());
}

// Counted in millions of bytes; e.g. 650 gives 650,000,000, and 0 gives 0.
qint32 TFormHacerBackup::chosenVolumeSize() const {
    return m_volume->value() * kBytesPerMB;
}

void TFormHacerBackup::showFileName() {
    m_fileName->setText(Nombre_Fichero_Backup(nameWithoutDate(), today()));
}

void TFormHacerBackup::Actualizar_Boton_Aceptar() {
    // A folder of blanks is no folder: the archive path trims it away.
    m_accept->setEnabled(!chosenFolder().isEmpty());
}

void TFormHacerBackup::BtnDirBackupClick() {
    // Ignored while a backup runs or when no chooser is set.
    if (isBusy() || !Elegir_Carpeta)
        return;
    const QString start = Carpeta_Inicial(chosenFolder(), optionsRecord().get(opt::sDirBackup));
    // Qualified, because inside this class the member of the same name would hide the namespace
    // function.
    tovik::Elegir_Carpeta(QStringLiteral("Select the destination directory for the backup file"),
                          start, m_dir, Elegir_Carpeta);
}

void TFormHacerBackup::BtnAceptarClick() {
    // Ignored while busy and while Aceptar is disabled.
    if (isBusy() || !m_accept->isEnabled())
        return;
    const int choice = nameWithoutDate() ? 1 : 0;
    // Saved only when changed, and before the questions, so the choice is kept even if the user
    // then declines.
    if (choice != optionsRecord().get(opt::iNombreFichBackup)) {
        optionsRecord().set(opt::iNombreFichBackup, static_cast<quint8>(choice));
        if (auto saved = Grabar_Opciones(); !saved)
            reportFailure(saved.failure(), QStringLiteral("The options could not be saved."));
    }
    // Refreshed so the label shows the name confirmBackupTarget is about to use, e.g. when the
    // dialog stayed open past midnight.
    showFileName();
    const std::optional<QString> path =
        confirmBackupTarget(chosenFolder(), nameWithoutDate(), today());
    // A declined question leaves the dialog open for another try.
    if (!path)
        return;
    {
        // Neither button is enabled again, because the dialog closes whatever the outcome.
        m_accept->setEnabled(false);
        m_cancel->setEnabled(false);
        // The busy flag lasts only for this block and ends before the dialog closes.
        const BusyFlag busy(*this);
        m_bar->setValue(0);
        BackupRun run;
        run.progress = progressOnBar(m_bar);
        run.volumeSize = chosenVolumeSize();
        // rememberFolder makes a successful backup store this folder in the options.
        run.rememberFolder = true;
        m_workDone = performBackup(m_dataModule, *path, run);
    }
    // The user has been told either way; a backup given up on closes the dialog as well, but
    // without reporting success.
    if (m_workDone)
        accept();
    else
        QDialog::reject();
}

void TFormHacerBackup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The focus goes where input is needed: the folder field when it is empty, otherwise Aceptar.
    if (chosenFolder().isEmpty())
        m_dir->setFocus(Qt::OtherFocusReason);
    else
        m_accept->setFocus(Qt::OtherFocusReason);
}

bool Hacer_Backup(QWidget* parent, TFormModuloDatos* dataModule) {
    // Without a parent, the active modal widget is used, or else the active window.
    if (!parent)
        parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                   : QApplication::activeWindow();
    TFormHacerBackup form(dataModule, parent);
    form.exec();
    // True only when performBackup wrote an archive.
    return form.workDone();
}

} // namespace tovik
