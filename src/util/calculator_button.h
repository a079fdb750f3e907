#pragma once

#include <QPointer>
#include <QString>
#include <QToolButton>
#include <functional>

class QLineEdit;

namespace tovik {

// The small button beside a numeric edit that opens the calculator on the edit's number and
// sends the result back. It places itself just right of the edit and is enabled only while
// the edit can be changed.
class tBotonCalculadora : public QToolButton {
    Q_OBJECT
public:
    explicit tBotonCalculadora(QLineEdit* edit, QWidget* parent = nullptr);
    ~tBotonCalculadora() override;

    // The calculator's caption; "Calculator" when empty.
    void setTitle(const QString& title) { m_title = title; }
    const QString& title() const { return m_title; }

    // An empty edit starts the calculator empty; when not allowed it is refused like any text
    // that is not a number.
    void setAllowEmpty(bool allow) { m_allowEmpty = allow; }

    // For an edit whose value belongs to a record: the owner says whether the record may be
    // changed now (the button is disabled otherwise) and takes the value sent instead of the
    // edit's text.
    void setEditAllowed(std::function<bool()> allowed);
    void setValueReceiver(std::function<void(double)> receiver) {
        m_receiver = std::move(receiver);
    }

    // Enabled while the edit is enabled, not read-only and, when asked, its record editable.
    void refreshEnabled();

    // What a click does: the calculator, modal, on the edit's number; "Send" writes it back.
    void openCalculator();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeBesideEdit();

    QPointer<QLineEdit> m_edit;
    QString m_title;
    bool m_allowEmpty = true;
    bool m_placed = false;
    std::function<bool()> m_editAllowed;
    std::function<void(double)> m_receiver;
};

} // namespace tovik
