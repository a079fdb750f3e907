#pragma once

#include "data/progress.h"
#include "shell/form_base.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

// The small window that shows the progress of a long operation and lets the user stop it.
namespace tovik {

class TFormProgreso : public QWidget, public tFormBase {
    Q_OBJECT
public:
    explicit TFormProgreso(const ProgressRequest& request);

    void advanceBar(const QString& text, int steps);
    QProgressBar* Barra_Progreso() const { return m_bar; }
    bool wasCancelled() const { return m_cancelled; }
    // Closes without asking: the operation has ended.
    void closeAtEnd();
    void allowMinimise(QWidget* mainWindow);

Q_SIGNALS:
    void minimiseRequested();

protected:
    // Closing while the operation runs asks whether to stop it.
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_info = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_progress = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_minimise = nullptr;
    bool m_cancellable = false;
    bool m_cancelled = false;
    bool m_closing = false;
};

// The desktop program's progress: one progress window at a time, modal over the program while
// it is shown, with the window that started the operation disabled.
class WidgetProgress final : public ProgressReporter {
public:
    explicit WidgetProgress(QWidget* mainWindow = nullptr);
    ~WidgetProgress() override;
    WidgetProgress(const WidgetProgress&) = delete;
    WidgetProgress& operator=(const WidgetProgress&) = delete;

    void setMainWindow(QWidget* mainWindow) { m_mainWindow = mainWindow; }

    bool start(const ProgressRequest& request) override;
    bool step(const QString& text, int steps) override;
    void setRange(int minimum, int maximum) override;
    void setPosition(int position) override;
    bool cancelled() const override;
    void finish() override;

    TFormProgreso* form() const { return m_form.get(); }

private:
    QPointer<QWidget> m_mainWindow;
    QPointer<QWidget> m_owner;
    bool m_ownerWasEnabled = false;
    bool m_cancelled = false;
    std::unique_ptr<TFormProgreso> m_form;
};

} // namespace tovik
