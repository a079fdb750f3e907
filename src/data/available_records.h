#pragma once

#include <QString>
#include <functional>

// Deleting every record a grid or tree list shows of one function's table.
namespace tovik {

class TFormModuloDatos;

// What the control shows: how many records, and for a grid the SQL text of its view's filter
// (empty for a tree list, which shows its data set as it is).
struct VisibleRecords {
    int count = 0;
    QString viewWhere;
};

// Asks twice, then deletes the records through a live query of their own, with their blob rows,
// showing progress. The query must find exactly the records the control shows; otherwise
// nothing is deleted and the user is told that the table cannot be modified. True when the
// user confirmed.
bool Borrar_Registros_Disponibles(TFormModuloDatos& module, int functionNumber,
                                  const VisibleRecords& visible,
                                  const std::function<void()>& repaint = {});

} // namespace tovik
