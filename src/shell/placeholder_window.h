#pragma once

#include "shell/form_base.h"

#include <QMainWindow>

namespace tovik {

// Stands in for the main window until the records modules exist: the program's title and what
// it can already do.
class PlaceholderWindow : public QMainWindow, public tFormBase {
    Q_OBJECT
public:
    explicit PlaceholderWindow(QWidget* parent = nullptr);
};

} // namespace tovik
