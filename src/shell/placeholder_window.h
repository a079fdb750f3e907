#pragma once

#include <QMainWindow>

namespace tovik {

// Stands in for the main window until the records modules exist: the program's title and what
// it can already do.
class PlaceholderWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PlaceholderWindow(QWidget* parent = nullptr);
};

} // namespace tovik
