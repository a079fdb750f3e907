#pragma once

#include "data/upgrade_progress.h"
#include "shell/form_base.h"
#include "util/busy_cursor.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;

// The window shown while the tables of the database folder are upgraded.
namespace tovik {

class TFormEstructuraBd : public QWidget, public tFormBase {
    Q_OBJECT
public:
    TFormEstructuraBd(UpgradeKind kind, int maximum, QWidget* parent = nullptr);

    void beginUpgrade(UpgradeKind kind, int maximum);
    void advanceBar(int steps);
    QProgressBar* BarraProgreso() const { return m_bar; }
    // Closes the window: the upgrade has ended. Nothing else may close it.
    void closeAtEnd();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_info = nullptr;
    QProgressBar* m_bar = nullptr;
    bool m_closing = false;
    std::optional<BusyCursor> m_cursor; // while the window is shown
};

// The desktop program's upgrade window: shown centred over the screen, modal over the program,
// for as long as an upgrade runs.
class WidgetUpgradeProgress final : public UpgradeProgress {
public:
    WidgetUpgradeProgress() = default;
    ~WidgetUpgradeProgress() override;
    WidgetUpgradeProgress(const WidgetUpgradeProgress&) = delete;
    WidgetUpgradeProgress& operator=(const WidgetUpgradeProgress&) = delete;

    void start(UpgradeKind kind, int maximum) override;
    void advance(int steps) override;
    void setPosition(int position) override;
    void finish() override;

    TFormEstructuraBd* form() const { return m_form.get(); }

private:
    std::unique_ptr<TFormEstructuraBd> m_form;
};

} // namespace tovik
