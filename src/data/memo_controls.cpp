/*
 * A MemoWatcher is attached as a child of each prepared memo control. It keeps the MemoBinding,
 * filters the control's events and keeps the mouse cursor in step with whether the text can be
 * edited. Memo_Doble_Click and memoBindingOf find the watcher again by its object name, and the
 * installed MemoViewer or MemoMenu gets its binding.
 */
#include "data/memo_controls.h"

#include "engine/data_set.h"
#include "engine/data_set_notifier.h"
#include "options/options_store.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tovik {

namespace {

class NoViewer final : public MemoViewer {
public:
    void open(const MemoBinding&) override {}
};

class NoMenu final : public MemoMenu {
public:
    void popup(const MemoBinding&, const QPoint&) override {}
};

// Only the two Qt text edits have a read-only flag; any other widget counts as editable, so only
// the data set state or its enabled flag gives it the arrow.
bool isReadOnly(const QWidget& control) {
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&control))
        return plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(&control))
        return rich->isReadOnly();
    return false;
}

// A scroll area takes its mouse input and shows its cursor on the viewport, not on the widget
// itself.
QWidget* inputSurface(QWidget& control) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(&control))
        return area->viewport();
    return &control;
}

// Lives as a child of the control: it holds the binding, watches the clicks and the data set's
// state, and goes with the control.
class MemoWatcher final : public QObject {
public:
    MemoWatcher(const MemoBinding& binding)
        : QObject(binding.control.data())
        , m_binding(binding) {
        setObjectName(QStringLiteral("MemoWatcher"));
        inputSurface(*binding.control)->installEventFilter(this);
        // The viewport gets the clicks, while enabled and read-only changes are sent to the
        // control itself, so both are filtered.
        binding.control->installEventFilter(this);
        if (binding.dataSet)
            connect(&binding.dataSet->notifier(), &engine::DataSetNotifier::stateChanged, this,
                    [this] { updateCursor(); });
        updateCursor();
    }

    const MemoBinding& binding() const { return m_binding; }

    // The arrow while the text cannot be changed, the text cursor otherwise.
    void updateCursor() {
        QWidget* control = m_binding.control;
        if (!control)
            return;
        const bool browsing =
            m_binding.dataSet && m_binding.dataSet->state() == engine::DataSetState::Browse;
        const bool fixed = browsing || isReadOnly(*control) || !control->isEnabled();
        inputSurface(*control)->setCursor(fixed ? Qt::ArrowCursor : Qt::IBeamCursor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            Memo_Doble_Click(m_binding.control);
            // Returning false lets the control handle the double-click as well.
            return false;
        case QEvent::ContextMenu:
            return showMenu(static_cast<QContextMenuEvent*>(event));
        case QEvent::EnabledChange:
        case QEvent::ReadOnlyChange:
            // Only the control's own changes are acted on, not those of the viewport.
            if (watched == m_binding.control)
                updateCursor();
            return false;
        default:
            return false;
        }
    }

private:
    bool showMenu(QContextMenuEvent* event) {
        // Without an installed menu the event passes on and the control shows its own context
        // menu; with one the event is consumed.
        if (!Service<MemoMenu>::installed())
            return false;
        Service<MemoMenu>::get().popup(m_binding, event->globalPos());
        return true;
    }

    MemoBinding m_binding;
};

MemoWatcher* watcherOf(const QWidget* control) {
    return control ? control->findChild<MemoWatcher*>(QStringLiteral("MemoWatcher"),
                                                      Qt::FindDirectChildrenOnly)
                   : nullptr;
}

} // namespace

MemoViewer& MemoViewer::fallback() {
    static NoViewer none;
    return none;
}

MemoMenu& MemoMenu::fallback() {
    static NoMenu none;
    return none;
}

void Preparar_Memo(const MemoBinding& binding) {
    if (!binding.control)
        return;
    // Deleting any earlier watcher keeps one per control, so preparing a control twice doesn't
    // open the viewer twice for one double-click.
    delete watcherOf(binding.control);
    new MemoWatcher(binding);
}

void Memo_Doble_Click(QWidget* control, bool maximizeCommand) {
    const MemoWatcher* watcher = watcherOf(control);
    if (!watcher)
        return;
    // The memo menu's maximise command opens the viewer whatever fMaximizarMemos says.
    if (!maximizeCommand && !optionsRecord().get(opt::fMaximizarMemos))
        return;
    Service<MemoViewer>::get().open(watcher->binding());
}

MemoBinding memoBindingOf(const QWidget* control) {
    const MemoWatcher* watcher = watcherOf(control);
    return watcher ? watcher->binding() : MemoBinding{};
}

} // namespace tovik
