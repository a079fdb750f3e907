/*
 * Implements the program's message window. The constructor builds the widgets and sets the text
 * and font. It measures the text, passes the measurements to computeMessageLayout and applies the
 * geometry that comes back, then sets the icon and the buttons. Aplicar_Apariencia repeats the
 * text, measure, layout and button steps in that same order, since each step depends on the one
 * before. Process-wide MessageDialogSettings supply the text colour, the panel background and the
 * beep for each kind. runModal beeps and runs exec, and showEvent paints the background, centres
 * the window and focuses the default button.
 */
#include "errors/form_avisos.h"

#include "options/translation.h"
#include "shell/gradient_panel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace tovik {

namespace {

using namespace message_layout;

constexpr int kShaderBands = 128;
const QColor kShaderBottom(236, 233, 216);

// ilIconos: one icon per kind, in kind order.
QStyle::StandardPixmap iconOf(MessageKind kind) {
    // Error and any value the switch does not list both fall through to the critical icon.
    switch (kind) {
    case MessageKind::Information:
        return QStyle::SP_MessageBoxInformation;
    case MessageKind::Warning:
        return QStyle::SP_MessageBoxWarning;
    case MessageKind::Confirmation:
        return QStyle::SP_MessageBoxQuestion;
    case MessageKind::Error:
        break;
    }
    return QStyle::SP_MessageBoxCritical;
}

// Grows the font in the unit it was set in: pointSize is not positive for a font sized in pixels,
// so growth 2 turns 9 pt into 11 pt or 12 px into 14 px; zero or a negative growth leaves the font
// as it is.
void growFont(QFont& font, int growth) {
    if (growth <= 0)
        return;
    if (font.pointSize() > 0)
        font.setPointSize(font.pointSize() + growth);
    else
        font.setPixelSize(font.pixelSize() + growth);
}

// A null owner counts as hidden, so a window with no parent also goes on top on the primary
// screen.
bool hiddenOrMinimised(const QWidget* window) {
    return !window || !window->isVisible() || window->isMinimized();
}

} // namespace

MessageDialogSettings& messageDialogSettings() {
    // One instance for the whole process, built on first use; changes made through the reference
    // reach every window shown afterwards.
    static MessageDialogSettings settings;
    return settings;
}

// CRLF is converted first so that it becomes one break rather than two, then any lone CR;
// "a\r\nb\rc" becomes "a\nb\nc".
QString displayedText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

TFormAvisos::TFormAvisos(const MessageRequest& request, QWidget* parent)
    : QDialog(parent)
    , tFormBase(this)
    , m_request(request)
    , m_kind(request.kind)
    , m_buttons(request.buttons) {
    setObjectName(QStringLiteral("FormAvisos"));
    // While the program sits in the tray (or minimised) the message must still be seen: it
    // goes on the primary monitor, above everything else.
    const QWidget* owner = parent ? parent->window() : nullptr;
    // Decided once, from the owner's state at construction; placeOnScreen reads it later when the
    // window shows.
    m_placeOnPrimary = hiddenOrMinimised(owner);
    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                            Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_placeOnPrimary)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setWindowTitle(Titulo_Aviso(request.caption, request.kind));
    // A message window shows what its caller asks, in the caller's words.
    setProperty(kDynamicTextProperty, true);
    // The order matters: measuring needs the label's final font, the layout needs the
    // measurements, and applyButtons reads otherVisible from the layout.
    buildParts();
    applyText(request);
    m_layout = computeMessageLayout(measure(request));
    applyLayout();
    m_icon->setPixmap(style()->standardIcon(iconOf(request.kind)).pixmap(kIconSize, kIconSize));
    applyButtons(request);
}

void TFormAvisos::buildParts() {
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("PanelDatos"));
    m_shader = new GradientPanel(Qt::white, kShaderBottom, kShaderBands, m_panel);
    m_shader->setObjectName(QStringLiteral("Shader"));
    m_label = new QLabel(m_shader);
    m_label->setObjectName(QStringLiteral("LblMensaje"));
    m_label->setTextFormat(Qt::PlainText); // an error text is never read as markup
    m_label->setProperty(kDynamicTextProperty, true);
    m_icon = new QLabel(m_shader);
    m_icon->setObjectName(QStringLiteral("ImgIcono"));
    m_icon->setScaledContents(true);
    m_buttonPanel = new QWidget(this);
    m_buttonPanel->setObjectName(QStringLiteral("PnlBotones"));
    m_accept = new QPushButton(m_buttonPanel);
    m_accept->setObjectName(QStringLiteral("BtnAceptar"));
    m_other = new QPushButton(m_buttonPanel);
    m_other->setObjectName(QStringLiteral("BtnCancelar"));
    m_accept->setProperty(kDynamicTextProperty, true);
    m_other->setProperty(kDynamicTextProperty, true);
    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    // The other button closes with done(Rejected) and bypasses the reject override, which would
    // turn a rejection into acceptance for AcceptOnly.
    connect(m_other, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void TFormAvisos::applyText(const MessageRequest& request) {
    QFont font = this->font();
    growFont(font, request.fontGrowth);
    font.setBold(true);
    m_label->setFont(font);
    const QColor colour = messageDialogSettings().messageColour;
    // An invalid colour in the settings leaves the label's palette untouched.
    if (colour.isValid()) {
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, colour);
        m_label->setPalette(palette);
    }
    m_label->setText(displayedText(request.text));
}

MessageLayoutInput TFormAvisos::measure(const MessageRequest& request) {
    // The label before it holds the text is one line high.
    QLabel oneLine;
    oneLine.setFont(m_label->font());
    oneLine.setText(QStringLiteral("X"));
    MessageLayoutInput input;
    // One line of text in the label's font; the layout compares the label's height against it to
    // decide where the icon goes.
    input.designLabelHeight = oneLine.sizeHint().height();
    // sizeHint without wrapping gives the natural width; wrapping is then turned on so that
    // heightForWidth answers for kWrapWidth, and applyLayout later sets the final wrap mode.
    m_label->setWordWrap(false);
    input.textSize = m_label->sizeHint();
    m_label->setWordWrap(true);
    input.wrappedTextHeight = m_label->heightForWidth(kWrapWidth);
    // Only a CR counts here, so a short text broken with a bare LF is still centred.
    input.textHasLineBreak = request.text.contains(QLatin1Char('\r'));
    input.buttons = request.buttons;
    return input;
}

void TFormAvisos::applyLayout() {
    // A fixed size; placeOnScreen may still shrink it to fit the screen's work area.
    setFixedSize(m_layout.window);
    m_panel->setGeometry(m_layout.panel);
    m_shader->setGeometry(m_layout.shader);
    m_label->setWordWrap(m_layout.wordWrap);
    const Qt::Alignment horizontal =
        m_layout.alignment == LabelAlignment::Centre ? Qt::AlignHCenter : Qt::AlignLeft;
    m_label->setAlignment(horizontal | Qt::AlignTop);
    m_label->setGeometry(m_layout.label);
    m_icon->setGeometry(m_layout.icon);
    m_buttonPanel->setGeometry(m_layout.buttonPanel);
    m_accept->setGeometry(m_layout.acceptButton);
    m_other->setGeometry(m_layout.otherButton);
}

void TFormAvisos::applyButtons(const MessageRequest& request) {
    const bool yesNo = request.buttons == ButtonSet::YesNo;
    m_accept->setText(yesNo ? QStringLiteral(" &Yes") : QStringLiteral("&Accept"));
    m_other->setText(yesNo ? QStringLiteral(" &No") : QStringLiteral("&Cancel"));
    // The space before Yes and No only spaces them on screen; a screen reader says the word.
    for (QPushButton* button : {m_accept, m_other})
        button->setAccessibleName(button->text().remove(QLatin1Char('&')).trimmed());
    // The other button is hidden only for AcceptOnly, and defaultIsOther counts only while that
    // button is visible, so a notice always defaults to accept.
    m_other->setVisible(m_layout.otherVisible);
    const bool otherIsDefault = request.defaultIsOther && m_layout.otherVisible;
    m_accept->setDefault(!otherIsDefault);
    m_other->setDefault(otherIsDefault);
}

QPushButton* TFormAvisos::defaultChoiceButton() const {
    return m_other->isDefault() ? m_other : m_accept;
}

bool TFormAvisos::runModal() {
    MessageDialogSettings& settings = messageDialogSettings();
    // The kind's numeric value indexes beepPerKind, and a value past its end never beeps; with the
    // defaults only entries 0 and 2 beep.
    const auto kind = static_cast<std::size_t>(m_kind);
    if (kind < settings.beepPerKind.size() && settings.beepPerKind[kind]) {
        if (settings.beepAction)
            settings.beepAction();
        else
            QApplication::beep();
    }
    // A notice closed with Esc or the close box still returns true, because reject turns into
    // accept for AcceptOnly.
    return exec() == QDialog::Accepted;
}

void TFormAvisos::Aplicar_Apariencia() {
    // Reruns the constructor's steps after the base, since a change of font changes the text size
    // and with it the whole layout.
    tFormBase::Aplicar_Apariencia();
    applyText(m_request);
    m_layout = computeMessageLayout(measure(m_request));
    applyLayout();
    applyButtons(m_request);
}

void TFormAvisos::reject() {
    // A notice has one answer, whichever way it is closed.
    if (m_buttons == ButtonSet::AcceptOnly) {
        accept();
        return;
    }
    QDialog::reject();
}

void TFormAvisos::showEvent(QShowEvent* event) {
    // Applied on each show, so a colour set before a later show takes effect; an invalid colour
    // leaves the panel unfilled.
    const QColor background = messageDialogSettings().backgroundColour;
    if (background.isValid()) {
        QPalette palette = m_panel->palette();
        palette.setColor(QPalette::Window, background);
        m_panel->setPalette(palette);
        m_panel->setAutoFillBackground(true);
    }
    // Placement runs before the base showEvent, so the size and position are settled before the
    // window is shown.
    placeOnScreen();
    QDialog::showEvent(event);
    defaultChoiceButton()->setFocus(Qt::OtherFocusReason);
}

void TFormAvisos::placeOnScreen() {
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Uses the primary screen when the owner was hidden at construction or there is no owner;
    // otherwise it uses the owner's screen.
    QScreen* screen =
        m_placeOnPrimary || !owner ? QGuiApplication::primaryScreen() : owner->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // A window larger than the work area is cut down in each dimension, e.g. 700x900 on a 1920x860
    // area becomes 700x860, and is then centred.
    if (width() > available.width() || height() > available.height())
        setFixedSize(size().boundedTo(available.size()));
    // rect() is in local coordinates, so its centre is half the size, and moving by the difference
    // puts the centres together.
    move(available.center() - rect().center());
}

} // namespace tovik
