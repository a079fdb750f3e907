#include "options/window_positions.h"

#include "options/ini_text.h"
#include "util/private_files.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tovik {

namespace {

// Far more than any number of windows needs; a larger file is not ours to load.
constexpr qint64 kMaxFileSize = 1024 * 1024;

bool usableName(const QString& name) {
    if (name.trimmed().isEmpty())
        return false;
    for (const QChar ch : name) {
        if (ch == QLatin1Char('[') || ch == QLatin1Char(']') || ch == QLatin1Char('=') ||
            ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

std::optional<IniText> loadIni(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return IniText{};
    if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return IniText::parse(QString::fromUtf8(file.readAll()));
}

bool storeIni(const QString& path, const IniText& ini) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!makeOpenFilePrivate(file)) {
        file.cancelWriting();
        return false;
    }
    const QByteArray bytes = ini.toText().toUtf8();
    // Flushed before commit: a failed flush does not stop commit() from renaming (Qt 6.4).
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int intValue(const IniText& ini, const QString& section, const QString& key) {
    bool ok = false;
    const int value = ini.value(section, key).value_or(QString()).toInt(&ok);
    return ok ? value : 0;
}

bool boolValue(const IniText& ini, const QString& section, const QString& key) {
    const QString text = ini.value(section, key).value_or(QString());
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok)
        return number != 0;
    return text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

bool isFixedSizeCentredDialog(const WindowPositionTraits& window) {
    return window.centredOnScreen && window.fixedBorder;
}

} // namespace

QString windowPositionsPath() {
    return QDir(Directorio_Datos_Programa()).filePath(Nombre_Ejecutable(false) + ".ini");
}

bool shouldSavePosition(const WindowPositionTraits& window, bool savingAllowed) {
    return window.topLevel && savingAllowed && !window.excluded &&
           !isFixedSizeCentredDialog(window) && window.linkedToPositionOption;
}

bool shouldRestorePosition(const WindowPositionTraits& window, bool savingAllowed,
                           bool fPosicionVentanas) {
    return shouldSavePosition(window, savingAllowed) && fPosicionVentanas;
}

bool savePosition(const QString& file, const QString& windowName, const QRect& normalBounds,
                  bool maximized, bool normalState) {
    if (!usableName(windowName) || !QFileInfo(QFileInfo(file).absolutePath()).isDir())
        return false;
    auto ini = loadIni(file);
    if (!ini)
        return false;
    if (normalState) {
        ini->setValue(windowName, QStringLiteral("Left"), QString::number(normalBounds.left()));
        ini->setValue(windowName, QStringLiteral("Top"), QString::number(normalBounds.top()));
        ini->setValue(windowName, QStringLiteral("Width"), QString::number(normalBounds.width()));
        ini->setValue(windowName, QStringLiteral("Height"), QString::number(normalBounds.height()));
    }
    ini->setValue(windowName, QStringLiteral("Maximized"),
                  maximized ? QStringLiteral("1") : QStringLiteral("0"));
    return storeIni(file, *ini);
}

std::optional<SavedPosition> restorePosition(const QString& file, const QString& windowName) {
    if (!usableName(windowName) || !QFileInfo::exists(file))
        return std::nullopt;
    const auto ini = loadIni(file);
    if (!ini)
        return std::nullopt;
    const int left = intValue(*ini, windowName, QStringLiteral("Left"));
    const int top = intValue(*ini, windowName, QStringLiteral("Top"));
    const int width = intValue(*ini, windowName, QStringLiteral("Width"));
    const int height = intValue(*ini, windowName, QStringLiteral("Height"));
    if (left == 0 || top == 0 || width == 0 || height == 0)
        return std::nullopt;
    if (width < 0 || height < 0) // damaged entry; a window cannot take it
        return std::nullopt;
    return SavedPosition{QRect(left, top, width, height),
                         boolValue(*ini, windowName, QStringLiteral("Maximized"))};
}

} // namespace tovik
