#pragma once

#include "shell/form_base.h"

#include <QDialog>
#include <functional>

class QProgressBar;

// What the dialogs that run a long action on the tables share: they refuse to close while the
// action runs, and show its progress on a bar of their own.
namespace tovik {

class BusyDialog : public QDialog, public tFormBase {
    Q_OBJECT
public:
    explicit BusyDialog(QWidget* parent = nullptr);

    // Whether the action is running.
    bool isBusy() const { return m_busy; }

public Q_SLOTS:
    // Refused while the action runs.
    void reject() override;

protected:
    // Marks the dialog busy for as long as it lives, on every path out of the action.
    class BusyFlag {
    public:
        explicit BusyFlag(BusyDialog& dialog);
        ~BusyFlag();
        BusyFlag(const BusyFlag&) = delete;
        BusyFlag& operator=(const BusyFlag&) = delete;

    private:
        BusyDialog& m_dialog;
    };

    // The close box is refused while the action runs.
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_busy = false;
};

// The dialog's progress bar: named "ProgressBar", from 0 to 100, empty.
QProgressBar* Barra_Progreso(QWidget* parent);

// Shows each percent on the bar and lets the dialog repaint.
std::function<void(const QString&, int, bool&)> progressOnBar(QProgressBar* bar);

} // namespace tovik
