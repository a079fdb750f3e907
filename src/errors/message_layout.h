#pragma once

#include "util/message_dialogs.h"

#include <QRect>
#include <QSize>

// Where the parts of the message window go, decided from the size of its text alone, so that
// the rules can be checked without a screen. The window measures its text and applies this.
namespace tovik {

namespace message_layout {
inline constexpr int kIconSize = 38;
inline constexpr int kButtonPanelHeight = 48;
inline constexpr int kPanelBorder = 4;
inline constexpr int kButtonWidth = 100;
inline constexpr int kButtonHeight = 30;
inline constexpr int kButtonGap = 40;
inline constexpr int kWrapWidth = 500;
inline constexpr int kWideText = 200;
inline constexpr int kMinimumHeight = 150;
} // namespace message_layout

struct MessageLayoutInput {
    QSize textSize;            // the text unwrapped, one line per line break
    int wrappedTextHeight = 0; // its height when wrapped at kWrapWidth
    int designLabelHeight = 0; // the label's height before it holds the text (one line)
    bool textHasLineBreak = false;
    ButtonSet buttons = ButtonSet::AcceptOnly;
};

enum class LabelAlignment { Centre, Left };

struct MessageLayout {
    QSize window; // client size
    QRect panel;  // PanelDatos, in the window
    QRect shader; // Shader, in PanelDatos
    QRect label;  // LblMensaje, in Shader
    LabelAlignment alignment = LabelAlignment::Left;
    bool wordWrap = false;
    QRect icon;         // ImgIcono, in Shader
    QRect buttonPanel;  // PnlBotones, in the window
    QRect acceptButton; // BtnAceptar, in PnlBotones
    QRect otherButton;  // BtnCancelar, in PnlBotones
    bool otherVisible = true;
};

MessageLayout computeMessageLayout(const MessageLayoutInput& input);

} // namespace tovik
