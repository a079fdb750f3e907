/*
 * Builds the modal About dialog: a white framed panel holding a painted logo, the program's name,
 * version, release date, rights notice, window icon and two link labels, above an Accept button,
 * all in a fixed square window. Logo paints itself from its height each time and opens the maker's
 * web address on a left click; the link labels open their addresses through Abrir_Documento. After
 * construction, parts holding program values are looked up by object name and flagged with
 * kDynamicTextProperty, so those names and the list must stay in step.
 */
#include "shell/form_acercade.h"

#include "options/translation.h"
#include "security/builtin_values.h"
#include "shell/splash_window.h"
#include "util/dates.h"
#include "util/shell_open.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace tovik {

namespace {

// Width and height in pixels, applied last, after the layout is built.
constexpr int kClientSize = 412;

// The maker's logo: a key over a shield on a blue band, drawn so that no picture file is needed.
class Logo final : public QWidget {
public:
    explicit Logo(QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("ImgLogo"));
        setAccessibleName(tr("Tovik logo"));
        // The painting below is measured from this height.
        setFixedHeight(96);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QString::fromLatin1(kMakerWebAddress));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient band(0, 0, width(), 0);
        band.setColorAt(0, QColor(22, 62, 120));
        band.setColorAt(1, QColor(58, 128, 196));
        p.fillRect(rect(), band);
        const int h = height();
        QPainterPath shield;
        // With height 96: s = (18, 10, 68 x 76), shield tip at x 52, shoulders at y 25.2, point at
        // y 86, curve controls at y 74.6.
        const QRectF s(18, 10, h - 28, h - 20);
        shield.moveTo(s.center().x(), s.top());
        shield.lineTo(s.right(), s.top() + s.height() * 0.2);
        shield.quadTo(s.right(), s.bottom() - s.height() * 0.15, s.center().x(), s.bottom());
        shield.quadTo(s.left(), s.bottom() - s.height() * 0.15, s.left(),
                      s.top() + s.height() * 0.2);
        shield.closeSubpath();
        p.fillPath(shield, QColor(255, 255, 255, 230));
        p.setPen(QPen(QColor(22, 62, 120), 5));
        p.setBrush(Qt::NoBrush);
        // The key's ring sits at y 38.88 for height 96, with radius 9. The shaft runs 9 to 34
        // below its centre, and an 8-pixel tooth juts right at 26.
        const QPointF ring(s.center().x(), s.top() + s.height() * 0.38);
        p.drawEllipse(ring, 9, 9);
        p.drawLine(ring + QPointF(0, 9), ring + QPointF(0, 34));
        p.drawLine(ring + QPointF(0, 26), ring + QPointF(8, 26));
        QFont font = p.font();
        // For height 96 the text is 32 pixels high. It is placed right of a square as wide as the
        // band is high, where the shield sits.
        font.setPixelSize(h / 3);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(h, 0, width() - h, h), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Tovik"));
    }
    // Acts on release, and only for the left button.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            Abrir_Documento(QString::fromLatin1(kMakerWebAddress));
    }
};

QLabel* centredLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A link label: blue, bold, underlined, a hand cursor; a click opens the address.
QLabel* linkLabel(const QString& address, const QString& name, QWidget* parent) {
    auto* label =
        centredLabel(QStringLiteral("<a href=\"%1\" style=\"color:#0000ff; font-weight:bold; "
                                    "text-decoration:underline\">%1</a>")
                         .arg(address.toHtmlEscaped()),
                     name, parent);
    // The address is HTML-escaped before it goes into the markup, so characters such as & or <
    // cannot break it. The accessible name is the plain address.
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    label->setAccessibleName(address);
    // The label is the connection's context, so the handler goes away with it.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString& link) { Abrir_Documento(link); });
    return label;
}

} // namespace

// A constant, so the date shown never follows the clock; only the rights notice takes the current
// year.
QDate programReleaseDate() {
    return QDate(2026, 12, 1);
}

TFormAcercade::TFormAcercade(QWidget* parent)
    : QDialog(parent)
    , tFormBase(this) {
    setObjectName(QStringLiteral("FormAcercade"));
    setWindowTitle(tr("About %1").arg(Nombre_Programa()));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelInfo"));
    panel->setFrameShape(QFrame::StyledPanel);
    // Without autofill, the white Window colour in the palette would not be painted.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);
    auto* column = new QVBoxLayout(panel);
    // Only a bottom margin, so the logo band spans the panel's full width.
    column->setContentsMargins(0, 0, 0, 12);
    column->addWidget(new Logo(panel));

    QLabel* name = centredLabel(Nombre_Programa(), QStringLiteral("LblNombre"), panel);
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    name->setFont(big);
    column->addWidget(name);
    column->addWidget(centredLabel(tr("Version %1").arg(Version_Programa()),
                                   QStringLiteral("LblVersion"), panel));
    column->addWidget(
        centredLabel(Fecha_Larga(programReleaseDate()), QStringLiteral("LblFecha"), panel));
    column->addWidget(centredLabel(SplashWindow::rightsNotice(Anio_Actual()),
                                   QStringLiteral("LblDerechos"), panel));
    auto* icon = new QLabel(panel);
    icon->setObjectName(QStringLiteral("ImgIcono"));
    icon->setAccessibleName(tr("Program icon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    // A null application icon hides the label, leaving no empty gap in the column.
    icon->setVisible(!QApplication::windowIcon().isNull());
    column->addWidget(icon);
    // The stretch pushes the two links to the panel's bottom.
    column->addStretch();
    column->addWidget(
        linkLabel(QString::fromLatin1(kMakerWebAddress), QStringLiteral("LblWeb"), panel));
    column->addWidget(
        linkLabel(QString::fromLatin1(kMakerEmailAddress), QStringLiteral("LblEmail"), panel));
    outer->addWidget(panel, 1);
    // Name, version, dates and addresses come from the program itself, not from the language
    // table.
    for (const char* name :
         {"ImgLogo", "LblNombre", "LblVersion", "LblFecha", "LblDerechos", "LblWeb", "LblEmail"}) {
        // A name missing from the dialog is skipped silently, so a renamed part simply stays
        // unflagged.
        if (QWidget* part = findChild<QWidget*>(QString::fromLatin1(name)))
            part->setProperty(kDynamicTextProperty, true);
    }

    auto* accept = new QPushButton(tr("&Accept"), this);
    accept->setObjectName(QStringLiteral("BtnAceptar"));
    // As the default button, it also answers Enter.
    accept->setDefault(true);
    connect(accept, &QPushButton::clicked, this, &QDialog::accept);
    outer->addWidget(accept, 0, Qt::AlignHCenter);

    // Fixed after layout, this size overrides the layout's hint, so the contents must fit 412 x
    // 412.
    setFixedSize(kClientSize, kClientSize);
}

} // namespace tovik
