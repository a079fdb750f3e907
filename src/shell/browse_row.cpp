/*
 * Builds a row of an edit and a folder-icon tool button that both call the same browse action: the
 * button through its clicked signal, the edit through an event filter that turns a double click
 * into that call.
 */
#include "shell/browse_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace tovik {

namespace {

// Owned by the widget it watches.
class DoubleClickFilter final : public QObject {
public:
    DoubleClickFilter(QObject* watched, std::function<void()> action)
        : QObject(watched)
        , m_action(std::move(action)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning true consumes the double click so the widget never handles it itself; other
        // events and other objects pass on unchanged.
        if (watched != parent() || event->type() != QEvent::MouseButtonDblClick)
            return QObject::eventFilter(watched, event);
        if (m_action)
            m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

} // namespace

void onDoubleClick(QWidget* widget, std::function<void()> action) {
    widget->installEventFilter(new DoubleClickFilter(widget, std::move(action)));
}

QHBoxLayout* browseRow(QLineEdit* edit, const QString& buttonName, const QString& toolTip,
                       const std::function<void()>& browse) {
    auto* button = new QToolButton(edit->parentWidget());
    button->setObjectName(buttonName);
    button->setIcon(button->style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setToolTip(toolTip);
    // The button is the connection's context, so the connection ends when the button is destroyed.
    QObject::connect(button, &QToolButton::clicked, button, browse);
    onDoubleClick(edit, browse);

    auto* layout = new QHBoxLayout;
    layout->setSpacing(4);
    layout->addWidget(edit);
    layout->addWidget(button);
    return layout;
}

} // namespace tovik
