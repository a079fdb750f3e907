#pragma once

#include "util/service.h"

#include <QString>

// Progress of a long operation. Logic reports through this service and never sees a window:
// the desktop program installs the progress window, the command line and tests their own, and
// without one nothing is shown and nothing is ever cancelled.
namespace tovik {

enum class ProgressIcon { None, Information, Warning, Delete, Save, Open };

struct ProgressRequest {
    QString caption;
    QString info; // the fixed text above the changing one
    ProgressIcon icon = ProgressIcon::None;
    int minimum = 0;
    int maximum = 100;
    bool cancellable = false; // the user may stop the operation
};

class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;
    // Shows the progress; false (and nothing changes) when a progress is already shown.
    virtual bool start(const ProgressRequest& request) = 0;
    // Shows the text, advances by steps when steps > 0 (never beyond the maximum) and lets
    // pending events run. False once the user has cancelled.
    virtual bool step(const QString& text, int steps) = 0;
    virtual void setRange(int minimum, int maximum) = 0;
    virtual void setPosition(int position) = 0;
    virtual bool cancelled() const = 0;
    // Hides the progress and gives the owner back to the user.
    virtual void finish() = 0;
    static ProgressReporter& fallback();
};

// One progress from Mostrar_Progreso to Cerrar_Progreso, closed on every path. A progress
// started while another is shown reports its steps into that one and closes nothing.
class [[nodiscard]] ProgressScope {
public:
    explicit ProgressScope(const ProgressRequest& request);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    bool started() const { return m_started; }
    // Avanzar_Progreso; false once the user has cancelled.
    bool step(const QString& text, int steps = 1);
    void setRange(int minimum, int maximum);
    void setPosition(int position);
    bool cancelled() const;

private:
    bool m_started;
};

} // namespace tovik
