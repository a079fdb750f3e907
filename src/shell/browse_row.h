#pragma once

#include <functional>

class QHBoxLayout;
class QLineEdit;
class QString;
class QWidget;

// An edit that names a file or folder, with a button beside it that looks for one.
namespace tovik {

// Calls action on a double click on the widget, in place of the widget's own handling of it.
void onDoubleClick(QWidget* widget, std::function<void()> action);

// The edit in a row with a button beside it (an open folder, in the edit's parent); the button
// and a double click on the edit call browse.
QHBoxLayout* browseRow(QLineEdit* edit, const QString& buttonName, const QString& toolTip,
                       const std::function<void()>& browse);

} // namespace tovik
