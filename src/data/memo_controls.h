#pragma once

#include "util/service.h"

#include <QPointer>
#include <QString>

class QMenu;
class QWidget;

namespace tovik::engine {
class DataSet;
}

// Memo controls bound to a field: a double-click opens the field enlarged in the memo viewer
// (when the options ask for it, or from the memo menu's maximise command), the cursor says whether
// the text can be changed, and the context menu is the program's memo menu.
namespace tovik {

struct MemoBinding {
    QPointer<QWidget> control;
    engine::DataSet* dataSet = nullptr;
    QString fieldName;
    int function = 0; // the record function of the data set (its name field for the viewer)
};

// Opens a memo field enlarged. The records windows install the viewer; without one a double-click
// does nothing.
class MemoViewer {
public:
    virtual ~MemoViewer() = default;
    virtual void open(const MemoBinding& binding) = 0;
    static MemoViewer& fallback();
};

// The memo menu shown on a memo control's context menu; installed with the common actions.
// Without one the control keeps its own context menu.
class MemoMenu {
public:
    virtual ~MemoMenu() = default;
    virtual void popup(const MemoBinding& binding, const QPoint& globalPosition) = 0;
    static MemoMenu& fallback();
};

// Binds a memo control (a QPlainTextEdit, QTextEdit or any widget with a viewport) to its field.
void Preparar_Memo(const MemoBinding& binding);

// The double-click of a prepared memo control. `maximizeCommand` is set when the memo menu's
// maximise command runs it, which opens the viewer whatever the option says.
void Memo_Doble_Click(QWidget* control, bool maximizeCommand = false);

// The binding that Preparar_Memo gave a control (an empty one for an unprepared control).
MemoBinding memoBindingOf(const QWidget* control);

} // namespace tovik
