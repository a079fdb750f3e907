/*
 * Works out the message window's geometry from text measurements alone, in four steps that must
 * run in this order. fitLabel sizes the label and picks wrapping and alignment. sizeWindow derives
 * the window and panels from the label, placeLabelAndIcon centres both within the panel, and
 * placeButtons lays out one or two buttons.
 */
#include "errors/message_layout.h"

#include <algorithm>

namespace tovik {

namespace {

using namespace message_layout;

// Halves rounded to the even neighbour, as the window's rounding of the pair's left edge does.
int halfRoundedEven(int value) {
    // floorHalf is value/2 rounded down; an odd value's half lies between two integers and the
    // even one is taken: 59 gives 30, 61 gives 30, -3 gives -2.
    const int floorHalf = value >= 0 ? value / 2 : -((-value + 1) / 2);
    if (value % 2 == 0)
        return floorHalf;
    return floorHalf % 2 == 0 ? floorHalf : floorHalf + 1;
}

void fitLabel(const MessageLayoutInput& input, MessageLayout& layout) {
    const int width = input.textSize.width();
    QSize size = input.textSize;
    // Text narrower than kWideText (200) stays unwrapped and is centred unless it holds a CR;
    // exactly 200 stays unwrapped but left-aligned; wider text wraps at kWrapWidth (500) and takes
    // the wrapped height.
    if (width < kWideText) {
        layout.alignment = input.textHasLineBreak ? LabelAlignment::Left : LabelAlignment::Centre;
        layout.wordWrap = false;
    } else if (width == kWideText) {
        layout.alignment = LabelAlignment::Left;
        layout.wordWrap = false;
    } else {
        layout.alignment = LabelAlignment::Left;
        layout.wordWrap = true;
        size = QSize(kWrapWidth, input.wrappedTextHeight);
    }
    layout.label.setSize(size);
}

void sizeWindow(MessageLayout& layout) {
    const QSize label = layout.label.size();
    // A 20-pixel label gives 48+20+80 = 148, which is raised to the 150 minimum.
    const int height = std::max(kButtonPanelHeight + label.height() + 80, kMinimumHeight);
    // A wide label widens the window by the icon and 60 pixels, so a 500-wide wrapped label gives
    // 598; a narrow one gets a fixed 38+260 = 298.
    const int width = label.width() >= kWideText ? label.width() + kIconSize + 60 : kIconSize + 260;
    layout.window = QSize(width, height);
    layout.panel = QRect(0, 0, width, height - kButtonPanelHeight);
    layout.shader = layout.panel.adjusted(kPanelBorder, kPanelBorder, -kPanelBorder, -kPanelBorder);
    layout.buttonPanel = QRect(0, height - kButtonPanelHeight, width, kButtonPanelHeight);
}

void placeLabelAndIcon(const MessageLayoutInput& input, MessageLayout& layout) {
    const QSize label = layout.label.size();
    const QSize panel = layout.panel.size();
    // Centres the label in the panel, subtracts the border to get Shader coordinates, and shifts
    // it 20 pixels right to make room for the icon placed 10 pixels to its left.
    const int left = (panel.width() - label.width()) / 2 - kPanelBorder + 20;
    const int top = (panel.height() - label.height()) / 2 - kPanelBorder;
    layout.label.moveTopLeft(QPoint(left, top));
    // A label taller than one design line puts the icon level with the text's top; a one-line
    // label centres the icon vertically in the shader.
    const int iconTop =
        label.height() > input.designLabelHeight ? top : (layout.shader.height() - kIconSize) / 2;
    layout.icon = QRect(left - kIconSize - 10, iconTop, kIconSize, kIconSize);
}

void placeButtons(ButtonSet buttons, MessageLayout& layout) {
    const int width = layout.buttonPanel.width();
    // (48-30)/2 puts each button 9 pixels below the panel's top.
    const int top = (kButtonPanelHeight - kButtonHeight) / 2;
    if (buttons == ButtonSet::AcceptOnly) {
        layout.otherVisible = false;
        layout.acceptButton = QRect((width - kButtonWidth) / 2, top, kButtonWidth, kButtonHeight);
        layout.otherButton = QRect();
        return;
    }
    layout.otherVisible = true;
    // A 299-wide window leaves 59, whose half 29.5 becomes 30; a 298-wide one leaves 58 and gives
    // 29.
    const int left = halfRoundedEven(width - 2 * kButtonWidth - kButtonGap);
    layout.acceptButton = QRect(left, top, kButtonWidth, kButtonHeight);
    layout.otherButton = QRect(left + kButtonWidth + kButtonGap, top, kButtonWidth, kButtonHeight);
}

} // namespace

MessageLayout computeMessageLayout(const MessageLayoutInput& input) {
    MessageLayout layout;
    fitLabel(input, layout);
    sizeWindow(layout);
    placeLabelAndIcon(input, layout);
    placeButtons(input.buttons, layout);
    return layout;
}

} // namespace tovik
