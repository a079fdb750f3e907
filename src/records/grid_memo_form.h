#pragma once

#include "records/grid_memo.h"
#include "security/secret_line_edit.h"
#include "util/result.h"

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QKeyEvent;
class QMenu;
class QVBoxLayout;

namespace tovik {

class GridMemoRows;
class TFormGridMemo;

// The cell editor: one line of at most 250 characters. A line break that reaches it in any way
// (typed, pasted, dropped) becomes a space, and its clipboard keys go through the program's
// clipboard, so that a protected value is marked secret. A protected value never stays on the X
// PRIMARY selection.
class GridMemoEditor final : public SecretLineEdit {
    Q_OBJECT
public:
    GridMemoEditor(TFormGridMemo& form, int column, QWidget* parent);
    int column() const { return m_column; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void keepOneLine();

    TFormGridMemo& m_form;
    int m_column;
};

// Paints the position column in its own colour and makes the cell editors; Enter in an editor
// moves on, the window's keys run its actions.
class GridMemoDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    GridMemoDelegate(TFormGridMemo& form, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    GridMemoEditor* openEditor() const { return m_editor; }
    void forget(QWidget* editor);
    QColor fixedColumnColour;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormGridMemo& m_form;
    mutable QPointer<GridMemoEditor> m_editor;
};

// The grid: entering a protected column and opening a protected cell pass the access check.
class GridMemoView final : public QTableView {
    Q_OBJECT
public:
    GridMemoView(TFormGridMemo& form, QWidget* parent);
    using QTableView::edit;

    GridMemoEditor* openEditor() const;
    // Closes an open cell editor, keeping what it holds when asked; false when none was open.
    bool closeOpenEditor(bool keep);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    TFormGridMemo& m_form;
};

// The window of the list editor, placed on its host panel by tGridMemo.
class TFormGridMemo final : public QWidget {
    Q_OBJECT
public:
    TFormGridMemo(QWidget* hostPanel, engine::DataSet& owner, GridMemoSetup setup);
    ~TFormGridMemo() override;

    // The generator window; tests put their own in its place.
    std::function<std::optional<QString>(QWidget*)> generatePassword;

    void loadList();
    Result<void> saveList();
    void refreshList();
    void saveWidths();
    void setFixedColumnColour(const QColor& colour);

    GridMemoView* grid() const { return m_view; }
    GridMemoRows* rows() const { return m_rows; }
    QMenu* menu() const { return m_menu; }
    // The value column shares in use now (per cent).
    QList<int> shares() const { return m_shares; }
    // Shows or hides and enables the popup menu's items as the list stands now.
    void prepareMenu();

    // For the grid, its delegate and its cell editor.
    bool editing() const;
    bool isProtected(int column) const;
    bool accessAllowed() const;
    // Where a move from one cell to another ends: column 1 of the row instead of a protected
    // column that the access check refuses, while the record is being edited.
    QModelIndex guardedTarget(const QModelIndex& from, const QModelIndex& to) const;
    bool mayOpenEditor(const QModelIndex& index) const;
    void editorOpening(GridMemoEditor& editor);
    // The enabled action that a key runs, if any.
    QAction* actionForKey(const QKeyEvent& event) const;
    void advanceAfterEnter(const QModelIndex& from);
    void copyFromEditor(GridMemoEditor& editor, bool cut);
    void pasteIntoEditor(GridMemoEditor& editor);
    void showMenu(const QPoint& globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Busy;

    void buildActions();
    void buildButtons(QVBoxLayout& layout);
    QAction* addCommand(const char* name, const QString& text, const QKeySequence& shortcut,
                        void (TFormGridMemo::*handler)());
    void followOwnerState();
    void updateActions();
    void applyLook();
    void focusMoved(QWidget* from, QWidget* to);
    void enterGrid();
    void leaveGrid();
    void goToCell(int row, int column);
    void notifyBeforeChange();
    void notifyChanged();
    void layoutColumns();
    qint64 recordIdentity() const;
    QString currentValue() const;

    void addLine();
    void deleteLine();
    void moveUp();
    void moveDown();
    void copyValue();
    void pasteValue();
    void restoreColumns();
    void viewField();
    void toggleReveal(bool on);
    void generateValue();
    void openAddress();

    engine::DataSet& m_owner;
    GridMemoSetup m_setup;
    QWidget* m_host;
    GridMemoRows* m_rows = nullptr;
    GridMemoView* m_view = nullptr;
    GridMemoDelegate* m_delegate = nullptr;
    QMenu* m_menu = nullptr;
    QWidget* m_buttons = nullptr; // the line commands as buttons
    QList<QAction*> m_editOnly;   // hidden from the menu while the record is browsed
    QAction* m_add = nullptr;
    QAction* m_delete = nullptr;
    QAction* m_up = nullptr;
    QAction* m_down = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_paste = nullptr;
    QAction* m_restore = nullptr;
    QAction* m_viewField = nullptr;
    QAction* m_reveal = nullptr;
    QAction* m_generate = nullptr;
    QAction* m_open = nullptr;

    QList<int> m_shares;
    bool m_userResizing = false;
    bool m_userResized = false;
    bool m_layingOut = false;
    qint64 m_lastLoaded = -1;
    bool m_inside = false;
    mutable int m_busy = 0;
};

} // namespace tovik
