#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// The module window whose data the shared actions address (the one in the main window's active
// page, or a module window open on its own); none when no module is active. The main window
// follows it for its title and the state of its actions.
namespace tovik {

class ActiveModule final : public QObject {
    Q_OBJECT
public:
    static ActiveModule& instance();

    QWidget* window() const { return m_window; }
    // Makes the window the active one; nullptr leaves no module active.
    void set(QWidget* window);

Q_SIGNALS:
    void changed(QWidget* window);

private:
    QPointer<QWidget> m_window;
};

inline QWidget* Modulo_Activo() {
    return ActiveModule::instance().window();
}

} // namespace tovik
