#include "util/desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tovik {

QString DesktopClipboard::text() const {
    return QGuiApplication::clipboard()->text();
}

void DesktopClipboard::setText(const QString& text, bool secret) {
    auto* data = new QMimeData;
    data->setText(text);
    if (secret)
        data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data); // the clipboard takes ownership
}

void DesktopClipboard::clear() {
    QGuiApplication::clipboard()->clear();
}

} // namespace tovik
