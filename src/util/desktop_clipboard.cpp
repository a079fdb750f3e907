/*
 * Implements ClipboardAccess on the Qt application clipboard. Each selection method checks
 * supportsSelection first, so on a platform with no selection they give an empty text or false, or
 * do nothing, just as the base class defaults do.
 */
#include "util/desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tovik {

QString DesktopClipboard::text() const {
    return QGuiApplication::clipboard()->text();
}

void DesktopClipboard::setText(const QString& text, bool secret) {
    // A fresh QMimeData is needed on each call, because setMimeData hands it over to the
    // clipboard.
    auto* data = new QMimeData;
    data->setText(text);
    if (secret)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data); // the clipboard takes ownership
}

void DesktopClipboard::clear() {
    QGuiApplication::clipboard()->clear();
}

QString DesktopClipboard::selectionText() const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard->supportsSelection() ? clipboard->text(QClipboard::Selection) : QString();
}

bool DesktopClipboard::ownsSelection() const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // True only while this program is the one that set the selection.
    return clipboard->supportsSelection() && clipboard->ownsSelection();
}

void DesktopClipboard::clearSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection())
        clipboard->clear(QClipboard::Selection);
}

} // namespace tovik
