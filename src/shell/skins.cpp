/*
 * Switches the whole application between the desktop's own look and three Fusion-based looks. The
 * skin indexes follow skinNames' order. The first call to applySkin records the style and palette
 * in force before it changes anything, and that record is what "Default" goes back to. A skin
 * whose style cannot be made falls back to that recorded look, and the index returned says which
 * skin is really in force.
 */
#include "shell/skins.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace tovik {

namespace {

// The values must keep skinNames' order; SkinCount bounds valid indexes.
enum Skin { Default = 0, FusionLight, FusionDark, HighContrast, SkinCount };

// The desktop's look as the program found it, so that "Default" can go back to it.
struct NativeLook {
    QString styleName;
    QPalette palette;
};

// Built on the first call only, so whatever look is in force then becomes "Default" for the rest
// of the run.
const NativeLook& nativeLook() {
    static const NativeLook look{QApplication::style()->name(), QApplication::palette()};
    return look;
}

// Starts from a default palette and overrides the main roles; disabled text is greyed so it stays
// readable on the dark window.
QPalette darkPalette() {
    QPalette p;
    const QColor window(45, 45, 48);
    const QColor base(30, 30, 30);
    const QColor text(230, 230, 230);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, QColor(60, 60, 60));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(38, 79, 120));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(110, 170, 255));
    p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(120, 120, 120));
    return p;
}

// White text on black with yellow button and tooltip text and cyan highlight; disabled text is a
// lighter grey than the dark skin's.
QPalette highContrastPalette() {
    QPalette p;
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::AlternateBase, QColor(20, 20, 20));
    p.setColor(QPalette::ToolTipBase, Qt::black);
    p.setColor(QPalette::ToolTipText, Qt::yellow);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::yellow);
    p.setColor(QPalette::Highlight, Qt::cyan);
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Link, Qt::cyan);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(160, 160, 160));
    return p;
}

// When the factory does not know the name, nothing is changed and false is returned.
bool applyStyle(const QString& name, const QPalette& palette) {
    QStyle* style = QStyleFactory::create(name);
    if (!style)
        return false;
    QApplication::setStyle(style); // the application takes ownership
    QApplication::setPalette(palette);
    return true;
}

} // namespace

QStringList skinNames() {
    return {QStringLiteral("Default"), QStringLiteral("Fusion Light"),
            QStringLiteral("Fusion Dark"), QStringLiteral("High Contrast")};
}

// 0 (Default) and anything outside the list map to 0: 5 gives 0, -1 gives 0, 2 stays 2.
int validSkinIndex(int index) {
    return index > Default && index < SkinCount ? index : Default;
}

int applySkin(int index) {
    const NativeLook& native = nativeLook();
    const int skin = validSkinIndex(index);
    const QString fusion = QStringLiteral("Fusion");
    bool applied = false;
    switch (skin) {
    case FusionLight:
        applied = applyStyle(fusion, QPalette());
        // The empty palette passed above is replaced here by Fusion's own standard palette.
        if (applied) // the light palette is the style's own
            QApplication::setPalette(QApplication::style()->standardPalette());
        break;
    case FusionDark:
        applied = applyStyle(fusion, darkPalette());
        break;
    case HighContrast:
        applied = applyStyle(fusion, highContrastPalette());
        break;
    default:
        break;
    }
    // Reached for Default and when Fusion could not be made, so a missing Fusion style returns 0
    // rather than the asked index.
    if (applied)
        return skin;
    // Already the desktop's own look: nothing to redo.
    if (QApplication::style()->name() != native.styleName ||
        QApplication::palette() != native.palette)
        applyStyle(native.styleName, native.palette);
    return Default;
}

} // namespace tovik
