#pragma once

#include <QDialog>
#include <QWidget>

class QPlainTextEdit;
class QToolButton;

// A multi-line text with one glyph button at its right. The button opens the text in a larger
// window; when that window is accepted, its text replaces the edit's. A window that handles the
// button itself switches the larger window off and listens to buttonClicked.
namespace tovik::grids {

class MemoButtonEdit : public QWidget {
    Q_OBJECT
public:
    explicit MemoButtonEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    void setOpensLargerEditor(bool on) { m_opensLarger = on; }
    bool opensLargerEditor() const { return m_opensLarger; }
    // The caption of the larger window.
    void setLargerEditorTitle(const QString& title) { m_title = title; }

    QPlainTextEdit* textEdit() const { return m_edit; }
    QToolButton* button() const { return m_button; }

public Q_SLOTS:
    // Opens the larger window (modal) and takes its text when it is accepted; true then.
    bool openLargerEditor();

Q_SIGNALS:
    void buttonClicked();
    void textEdited();

private:
    QPlainTextEdit* m_edit;
    QToolButton* m_button;
    bool m_opensLarger = true;
    QString m_title;
};

// The larger window of a memo: the text in a big editor with OK and Cancel. Named "MemoDialog";
// its editor is "MemoText".
class MemoDialog : public QDialog {
    Q_OBJECT
public:
    MemoDialog(const QString& title, const QString& text, bool readOnly, QWidget* parent = nullptr);
    QString text() const;

private:
    QPlainTextEdit* m_edit;
};

} // namespace tovik::grids
