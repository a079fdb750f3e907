#pragma once

#include "errors/message_layout.h"
#include "shell/form_base.h"
#include "util/message_dialogs.h"

#include <QColor>
#include <QDialog>
#include <array>
#include <functional>

class QLabel;
class QPushButton;

// The program's own message and question window: one of four kinds, three button sets, sized
// to its text.
namespace tovik {

// Process-wide settings of the message window, set at start and by the options.
struct MessageDialogSettings {
    std::array<bool, 4> beepPerKind{true, false, true, false}; // beep per kind
    QColor backgroundColour;          // PanelDatos background; invalid = none
    QColor messageColour{0, 0, 128};  // message text; invalid = the palette's text colour
    std::function<void()> beepAction; // the beep; empty = QApplication::beep
};

MessageDialogSettings& messageDialogSettings();

class TFormAvisos : public QDialog, public tFormBase {
    Q_OBJECT
public:
    explicit TFormAvisos(const MessageRequest& request, QWidget* parent = nullptr);

    // Beeps when the kind does, shows the window modally; true only for the accepting button.
    bool runModal();
    bool wasAccepted() const { return result() == QDialog::Accepted; }

    const MessageLayout& messageLayout() const { return m_layout; }
    QPushButton* defaultChoiceButton() const;

    // Esc and the close box answer the other button, or the only one in a notice.
    void reject() override;

    // The window sizes itself to its text, so the text is measured again in the fonts it takes.
    void Aplicar_Apariencia() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildParts();
    void applyText(const MessageRequest& request);
    MessageLayoutInput measure(const MessageRequest& request);
    void applyLayout();
    void applyButtons(const MessageRequest& request);
    void placeOnScreen();

    MessageRequest m_request;
    MessageKind m_kind;
    ButtonSet m_buttons;
    bool m_placeOnPrimary = false;
    MessageLayout m_layout;
    QWidget* m_panel = nullptr;
    QWidget* m_shader = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_icon = nullptr;
    QWidget* m_buttonPanel = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_other = nullptr;
};

// "\r" (and "\r\n") as the line breaks a widget shows.
QString displayedText(const QString& text);

} // namespace tovik
