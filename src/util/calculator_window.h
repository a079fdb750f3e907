#pragma once

#include "shell/form_base.h"
#include "util/calculator.h"

#include <QDialog>
#include <QFont>
#include <QRect>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace tovik {

// The desk calculator window. Opened by a calculator button it is modal and can send its
// display back ("Send" closes it with OK); opened by the program's command it is one free
// window that stays on top, with "Send" disabled.
class TFmCalculadora : public QDialog, public tFormBase {
    Q_OBJECT
public:
    enum class Use { Modal, Free };

    explicit TFmCalculadora(
        QWidget* parent = nullptr, Use use = Use::Modal,
        std::optional<CurrencySettings> currency = Service<CalculatorCurrency>::get().settings());

    Use use() const { return m_use; }
    Calculator& calculator() { return m_calculator; }
    const Calculator& calculator() const { return m_calculator; }

    // Carries out a key as its button would: a failure is shown, then the panels.
    void press(CalculatorKey key);
    void copyDisplay();
    void pasteNumber();

    // A calculator opened by a button shows itself at the button (screen coordinates).
    void placeAtButton(const QRect& button) { m_button = button; }

    // Shows the calculator's state in the panels and enables what applies.
    void refresh();

    void Aplicar_Apariencia() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildPanels(QWidget* frame);
    QPushButton* key(const char* name, const QString& caption, const QString& hint,
                     const QString& spokenName, CalculatorKey key, const char* role);
    QWidget* buildMemoryKeys();
    QWidget* buildKeypad();
    QWidget* buildBottomRow();
    void buildClipboardMenu();
    // Enter: "=" while an operation waits or sending is not possible, else "Send".
    void enterPressed();
    // A long number is shown in a smaller face rather than cut or widening the window.
    void fitDisplay();

    Calculator m_calculator;
    Use m_use;
    std::optional<QRect> m_button;
    QLabel* m_display = nullptr;
    QFont m_displayFont;
    QLabel* m_operand1 = nullptr;
    QLabel* m_operand2 = nullptr;
    QLabel* m_operation = nullptr;
    QLabel* m_newOperation = nullptr;
    QLabel* m_memory = nullptr;
    QLabel* m_constant = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_toOwn = nullptr;
    QPushButton* m_toForeign = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_paste = nullptr;
    QMenu* m_menu = nullptr;
};

// The program's calculator as the main window opens it: one free window that stays on top,
// captioned "Calculator - " and the program's name; showing it again brings the same window
// forward. It goes when its owner goes.
void showProgramCalculator(QWidget* owner);

} // namespace tovik
