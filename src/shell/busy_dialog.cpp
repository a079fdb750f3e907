/*
 * Keeps a dialog open while its busy flag is set by refusing reject and close events. A BusyFlag
 * held across the action sets the flag and clears it again when destroyed. The file also supplies
 * a 0 to 100 progress bar and a callback that moves it.
 */
#include "shell/busy_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QProgressBar>

namespace tovik {

BusyDialog::BusyDialog(QWidget* parent)
    : QDialog(parent)
    , tFormBase(this) {}

void BusyDialog::reject() {
    if (m_busy)
        return;
    QDialog::reject();
}

void BusyDialog::closeEvent(QCloseEvent* event) {
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

BusyDialog::BusyFlag::BusyFlag(BusyDialog& dialog)
    : m_dialog(dialog) {
    m_dialog.m_busy = true;
}

BusyDialog::BusyFlag::~BusyFlag() {
    m_dialog.m_busy = false;
}

QProgressBar* Barra_Progreso(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

std::function<void(const QString&, int, bool&)> progressOnBar(QProgressBar* bar) {
    // The QPointer lets the callback outlive the bar; processing events lets the dialog repaint
    // during the long action, and the name and flag arguments are ignored.
    return [bar = QPointer<QProgressBar>(bar)](const QString&, int percent, bool&) {
        if (bar)
            bar->setValue(percent);
        QCoreApplication::processEvents();
    };
}

} // namespace tovik
