#include "data/progress.h"

namespace tovik {

namespace {

// Nowhere to show progress: the operation simply runs to its end.
class NoProgress final : public ProgressReporter {
public:
    bool start(const ProgressRequest&) override { return true; }
    bool step(const QString&, int) override { return true; }
    void setRange(int, int) override {}
    void setPosition(int) override {}
    bool cancelled() const override { return false; }
    void finish() override {}
};

} // namespace

ProgressReporter& ProgressReporter::fallback() {
    static NoProgress reporter;
    return reporter;
}

ProgressScope::ProgressScope(const ProgressRequest& request)
    : m_started(Service<ProgressReporter>::get().start(request)) {}

ProgressScope::~ProgressScope() {
    if (m_started)
        Service<ProgressReporter>::get().finish();
}

// Steps and cancellation go to whatever progress is shown, so that an operation run inside
// another one still shows its texts and still stops when the user cancels.
bool ProgressScope::step(const QString& text, int steps) {
    return Service<ProgressReporter>::get().step(text, steps);
}

void ProgressScope::setRange(int minimum, int maximum) {
    if (m_started)
        Service<ProgressReporter>::get().setRange(minimum, maximum);
}

void ProgressScope::setPosition(int position) {
    if (m_started)
        Service<ProgressReporter>::get().setPosition(position);
}

bool ProgressScope::cancelled() const {
    return Service<ProgressReporter>::get().cancelled();
}

} // namespace tovik
