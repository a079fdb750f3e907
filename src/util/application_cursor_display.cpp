/*
 * Maps each cursor shape onto Qt's application override cursor while holding at most one override
 * entry of its own. The first non-default shape pushes that entry, later shapes change it in
 * place, and Default or destruction pops it. Without a QGuiApplication only the remembered shape
 * changes.
 */
#include "util/application_cursor_display.h"

#include <QCursor>
#include <QGuiApplication>

namespace tovik {

namespace {

// Default, and any shape not listed, maps to the arrow cursor.
Qt::CursorShape qtShape(CursorShape shape) {
    switch (shape) {
    case CursorShape::Busy:
        return Qt::WaitCursor;
    case CursorShape::Default:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace

ApplicationCursorDisplay::~ApplicationCursorDisplay() {
    if (m_overriding && qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

void ApplicationCursorDisplay::show(CursorShape shape) {
    m_shape = shape;
    if (!qGuiApp)
        return;
    if (shape == CursorShape::Default) {
        if (m_overriding)
            QGuiApplication::restoreOverrideCursor();
        m_overriding = false;
        return;
    }
    if (m_overriding) {
        QGuiApplication::changeOverrideCursor(QCursor(qtShape(shape)));
        return;
    }
    QGuiApplication::setOverrideCursor(QCursor(qtShape(shape)));
    m_overriding = true;
}

} // namespace tovik
