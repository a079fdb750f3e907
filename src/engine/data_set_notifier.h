#pragma once

#include "engine/data_set.h"

#include <QObject>

// The change notifications of one data set, for every listener that watches it (grids, record
// editors, information panes, item models). A data set owns one notifier; a connection ends with
// its receiver, so a window that closes stops listening by itself.
//
// Row indices: an inserted row is given by the index it has after the insertion, a removed row by
// the index it had before the removal. Each row-level change comes as an "about to" signal, sent
// while the rows are still as they were, and a "done" signal, sent once they have changed, so an
// item model can announce the change to its views at the moment Qt requires. No row-level signal
// is sent between rowsAboutToBeReset() and rowsReset().
namespace tovik::engine {

class DataSetNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The rows were read again, read for the first time or dropped: opened, closed, refreshed.
    void rowsAboutToBeReset();
    void rowsReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    // The values of a row were replaced in place (an edit posted, a row read again).
    void rowChanged(int row);
    // The current row was set (moved to, scrolled to, or kept after a change); -1 when empty.
    void currentChanged(int row);
    void stateChanged(tovik::engine::DataSetState state);
    // A post or a delete has completed; the row posted (its index now) or deleted (its index then).
    void posted(int row);
    void deleted(int row);
};

} // namespace tovik::engine
