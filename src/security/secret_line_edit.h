#pragma once

#include <QLineEdit>

// A line edit for a user name or a password. Selecting its text, with the mouse or the keyboard,
// leaves nothing on the X PRIMARY selection, which every program can read and nothing ever
// clears: the toolkit puts a selection there whenever the text is shown, so the edit gives the
// selection up again at once when it still holds what the edit selected.
namespace tovik {

class SecretLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit SecretLineEdit(QWidget* parent = nullptr);

    // On by default; an edit that shows a plain value may switch the guard off.
    void setKeepsOffSelection(bool on) { m_keepsOffSelection = on; }
    bool keepsOffSelection() const { return m_keepsOffSelection; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void releaseSelection() const;

    bool m_keepsOffSelection = true;
};

// Gives up the PRIMARY selection when the program holds the edit's selected text there.
void releaseSelectionOf(const QLineEdit& edit);

} // namespace tovik
