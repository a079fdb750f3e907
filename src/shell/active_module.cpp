/*
 * Keeps one shared active module window, emitting changed only when a different window is set.
 */
#include "shell/active_module.h"

namespace tovik {

ActiveModule& ActiveModule::instance() {
    static ActiveModule active;
    return active;
}

void ActiveModule::set(QWidget* window) {
    if (m_window == window)
        return;
    m_window = window;
    Q_EMIT changed(window);
}

} // namespace tovik
