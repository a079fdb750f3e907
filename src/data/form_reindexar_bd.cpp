/*
 * Confirms and then runs compression or repair of the database folder. textsOf chooses the
 * caption, warning, button text and help context for the mode. When the user accepts,
 * BtnAceptarClick asks through confirmMaintenance unless confirmFirst is cleared. It then disables
 * both buttons, marks the dialog busy and puts a BarProgress in place as the ProgressReporter
 * while maintainDatabases runs, so the progress appears on the dialog's own bar. The result is
 * kept for workDone, and the dialog is accepted. runMaintenanceDialog wraps one modal run of the
 * dialog.
 */
#include "data/form_reindexar_bd.h"

#include "data/progress.h"
#include "errors/form_avisos.h"
#include "options/translation.h"
#include "shell/dialog_look.h"
#include "shell/gradient_panel.h"
#include "util/busy_cursor.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tovik {

namespace {

constexpr int kInfoWidth = 420;

struct ModeTexts {
    QString caption;
    QString info;
    QString action;
    QString hint;
    int helpContext;
};

// Any mode other than Compress gets the repair texts.
ModeTexts textsOf(MaintenanceMode maintenanceMode) {
    // Appended to the text of both modes; each carriage return starts a new line in the label.
    const QString warning = QStringLiteral(
        "\r\rThis process may last several seconds and should not be interrupted to avoid data "
        "corruption.\r\rBefore performing this operation you should make a backup of your data.");
    if (maintenanceMode == MaintenanceMode::Compress)
        return {QStringLiteral("Compress databases"),
                QStringLiteral("Warning: the databases are going to be compressed by releasing "
                               "the unused space left by deleted records.") +
                    warning,
                QStringLiteral("Co&mpress"), QStringLiteral("Compress the databases"), 530};
    return {QStringLiteral("Repair databases"),
            QStringLiteral("Warning: the program is going to analyze the databases and will "
                           "repair those found corrupted.") +
                warning,
            QStringLiteral("&Repair"), QStringLiteral("Repair corrupted databases"), 532};
}

// The progress of the action, shown on the dialog's own bar instead of a progress window. A
// progress started inside it reports into it, as with the progress window.
class BarProgress final : public ProgressReporter {
public:
    explicit BarProgress(QProgressBar* bar)
        : m_bar(bar) {}

    bool start(const ProgressRequest& request) override {
        // A nested start is refused, so only the outermost start sets the range and resets the
        // bar.
        if (m_started)
            return false;
        m_started = true;
        setRange(request.minimum, request.maximum);
        setPosition(request.minimum);
        QCoreApplication::processEvents();
        return true;
    }
    // The text is dropped because the dialog has no label for it; this always returns true, since
    // the bar offers no way to cancel.
    bool step(const QString&, int steps) override {
        if (m_bar && steps > 0)
            m_bar->setValue(std::min(m_bar->value() + steps, m_bar->maximum()));
        QCoreApplication::processEvents();
        return true;
    }
    void setRange(int minimum, int maximum) override {
        if (m_bar)
            m_bar->setRange(minimum, maximum);
    }
    void setPosition(int position) override {
        if (m_bar)
            m_bar->setValue(position);
    }
    bool cancelled() const override { return false; }
    // finish only allows a later start: the bar keeps its last value.
    void finish() override { m_started = false; }

private:
    // A QPointer, so the reporter stops writing once the bar has been deleted.
    QPointer<QProgressBar> m_bar;
    bool m_started = false;
};

} // namespace

TFormReindexarBD::TFormReindexarBD(TFormModuloDatos& dataModule, MaintenanceMode maintenanceMode,
                                   QWidget* parent)
    : BusyDialog(parent)
    , m_dataModule(dataModule)
    , m_maintenanceMode(maintenanceMode) {
    setObjectName(QStringLiteral("FormReindexarBD"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const ModeTexts texts = textsOf(maintenanceMode);
    setWindowTitle(texts.caption);
    setProperty(kDynamicTextProperty, true); // caption, text and action follow the mode

    GradientPanel* shader = gradientPanel(this);
    m_info = messageLabel(QStringLiteral("LblInfo"), displayedText(texts.info), kInfoWidth, shader);
    m_bar = Barra_Progreso(shader);
    auto* shaderLayout = new QVBoxLayout(shader);
    shaderLayout->setContentsMargins(20, 16, 20, 16);
    shaderLayout->setSpacing(14);
    shaderLayout->addWidget(m_info);
    shaderLayout->addWidget(m_bar);

    m_info->setProperty(kDynamicTextProperty, true);
    m_accept = dialogButton(QStringLiteral("BtnAceptar"), texts.action, this);
    m_accept->setProperty(kDynamicTextProperty, true);
    m_accept->setToolTip(texts.hint);
    // With Enter going to Cancel, an accidental key press cannot start the maintenance.
    m_accept->setAutoDefault(false);
    m_cancel = dialogButton(QStringLiteral("BtnCancelar"), QStringLiteral("&Cancelar"), this);
    m_cancel->setDefault(true);
    layOutDialog(this, shader, m_accept, m_cancel, 20);

    connect(m_accept, &QPushButton::clicked, this, &TFormReindexarBD::BtnAceptarClick);
    connect(m_cancel, &QPushButton::clicked, this, &TFormReindexarBD::reject);
}

int TFormReindexarBD::helpContext() const {
    return textsOf(m_maintenanceMode).helpContext;
}

void TFormReindexarBD::BtnAceptarClick() {
    // processEvents in BarProgress can deliver a second click while the work runs; the busy check
    // turns it away.
    if (isBusy())
        return;
    if (confirmFirst && !confirmMaintenance(m_maintenanceMode)) {
        // Declining the confirmation closes the dialog as rejected, and workDone stays false.
        reject();
        return;
    }
    {
        const BusyCursor cursor;
        m_accept->setEnabled(false);
        m_cancel->setEnabled(false);
        const BusyFlag busy(*this);
        BarProgress progress(m_bar);
        const ScopedService<ProgressReporter> onTheBar(progress);
        m_workDone = maintainDatabases(m_dataModule, m_maintenanceMode);
    }
    // The dialog is accepted whether or not every table was processed; the outcome is read from
    // workDone.
    accept();
}

void TFormReindexarBD::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus on Cancel each time the dialog is shown matches the default button.
    m_cancel->setFocus(Qt::OtherFocusReason);
}

bool runMaintenanceDialog(QWidget* parent, TFormModuloDatos& dataModule,
                          MaintenanceMode maintenanceMode) {
    TFormReindexarBD form(dataModule, maintenanceMode, parent);
    // The exec result is not used; only workDone tells whether the work ran.
    form.exec();
    return form.workDone();
}

} // namespace tovik
