#pragma once

#include "data/memo_controls.h"
#include "records/memo_view_rules.h"
#include "shell/form_base.h"

#include <QDialog>
#include <functional>
#include <optional>

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QToolBar;

namespace tovik {

// What the find dialog hands back: the text and how to match it.
struct MemoFindRequest {
    QString text;
    MemoFindOptions options;
};

// A memo field of the current record, enlarged: read-only while the record is browsed, editable
// while it is edited or inserted. Closing hands a changed text back to the control it was opened
// for (not to the record: the editor that owns the record saves it).
class TFormVerMemo final : public QDialog, public tFormBase {
    Q_OBJECT
public:
    explicit TFormVerMemo(const MemoBinding& binding, QWidget* parent = nullptr);
    ~TFormVerMemo() override;

    bool isEditable() const { return m_editable; }
    bool textChanged() const { return m_changed; }

    // Asks for the text to find; the find dialog unless a test replaces it. None when cancelled.
    std::function<std::optional<MemoFindRequest>(QWidget* parent, const MemoFindRequest& last)>
        askFindText;

    // A first search from the beginning of the text, and a search again after the caret.
    bool findFirst(const MemoFindRequest& request);
    bool findAgain();

    void done(int result) override;
    // The options' look, then the enlarged-memo font and the colours of this window.
    void Aplicar_Apariencia() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QAction* addCommand(const char* name, const QString& caption, const QString& hint,
                        const QKeySequence& shortcut, const QString& icon);
    void loadText();
    void applyLook();
    void openFind();
    void repeatFind();
    bool findFrom(qsizetype from, bool again);
    void handBackText();

    MemoBinding m_binding;
    QToolBar* tbPrincipal = nullptr;
    QLineEdit* edDescripcion = nullptr;
    QPlainTextEdit* DbMemo = nullptr;
    QAction* m_maximizeCommand = nullptr;
    QString m_maximizeCaption;
    MemoFindRequest m_lastFind;
    bool m_searched = false;
    bool m_editable = false;
    bool m_loading = true;
    bool m_changed = false;
    bool m_handedBack = false;
};

// Opens the memo viewer modally over the control's field and frees it afterwards.
void Ver_Memo(const MemoBinding& binding);

} // namespace tovik
