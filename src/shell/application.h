#pragma once

#include <QApplication>

namespace tovik {

// The desktop application: an error that escapes an event handler reaches the error reporter
// instead of ending the program.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace tovik
