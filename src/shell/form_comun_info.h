#pragma once

#include <QString>
#include <functional>

class QMenu;
class QTabWidget;
class QWidget;

namespace tovik::engine {
class DataSet;
}

// The information pane of a module window: the tabs under the grid that show the current
// record's notes, document, spreadsheet, picture and history.
namespace tovik {

// Makes every edit inside the pane read-only and out of the tab order, in the information font
// and colour. When the pane is "pcInfo" and a menu is given, each tab takes the caption of the
// menu's item at its place, without the accelerator mark.
void Preparar_Info(QWidget* pane, QMenu* menu);

// Tabs on several rows per the options; every tab but the last shown per the options (when
// withVisibility) with its mark cleared; the last tab hidden when its page holds nothing. The
// current tab and the focus stay where they were.
void Preparar_Pestanas(QTabWidget* pane, bool withVisibility);

// Marks the tab of a page when the current record holds something in the field (for a number,
// something other than 0); a closed or missing data set clears the mark. The "tsHojaCalc" page is
// marked when spreadsheetExists says so.
void Marcar_Pestana(const engine::DataSet* dataSet, QTabWidget* pane, QWidget* page,
                    const QString& fieldName, const std::function<bool()>& spreadsheetExists = {});
bool tabMarked(const QTabWidget* pane, int index);

// When the options ask for it and the current tab is an empty attachment tab, moves to the
// first marked one in the order notes, history, document, spreadsheet, embedded document,
// picture.
void Seleccionar_Pestana(const engine::DataSet* dataSet, QTabWidget* pane);

} // namespace tovik
