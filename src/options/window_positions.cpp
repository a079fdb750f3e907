/*
 * Keeps each window's last bounds and maximised state in an INI file in the program's data folder.
 * The window base asks shouldSavePosition or shouldRestorePosition whether a window takes part at
 * all, then calls savePosition or restorePosition. Each call loads the whole file, maps the
 * window's object name to a section through positionSection, and, when saving, rewrites the whole
 * file with QSaveFile.
 */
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

// Brackets and '=' are INI delimiters, so a name holding them, a control character or only spaces
// cannot form a section name.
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

// A missing file yields an empty INI, so the first save creates it. A file that is too large or
// cannot be opened yields nothing, and the caller then gives up.
std::optional<IniText> loadIni(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return IniText{};
    if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return IniText::parse(QString::fromUtf8(file.readAll()));
}

bool storeIni(const QString& path, const IniText& ini) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write keeps the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The file is restricted before any bytes are written to it.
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

// A missing or non-numeric value reads as 0.
int intValue(const IniText& ini, const QString& section, const QString& key) {
    bool ok = false;
    const int value = ini.value(section, key).value_or(QString()).toInt(&ok);
    return ok ? value : 0;
}

constexpr const char* kPositionKeys[] = {"Left", "Top", "Width", "Height", "Maximized"};

// Width alone marks a section as holding bounds. A section with only Maximized counts as having
// none.
bool hasBounds(const IniText& ini, const QString& section) {
    return ini.value(section, QStringLiteral("Width")).has_value();
}

// A number counts as true when it is not zero. Any other text counts as true only when it is
// "true" in any case.
bool boolValue(const IniText& ini, const QString& section, const QString& key) {
    const QString text = ini.value(section, key).value_or(QString());
    bool ok = false;
    const int number = text.toInt(&ok);
    if (ok)
        return number != 0;
    return text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

struct SectionName {
    const char* windowName;
    const char* section;
};

// The object names of the program's windows are fixed by their design; a person reading the
// file sees these instead.
constexpr SectionName kSectionNames[] = {
    {"FormPrincipal", "MainWindow"},
    {"FormBdPpal", "RecordsWindow"},
    {"FormEditarBdPpal", "RecordEditor"},
    {"FormGridMemo", "SiteListEditor"},
    {"FormGrupos", "GroupsWindow"},
    {"FormEditarGrupo", "GroupEditor"},
    {"FormPaises", "CountriesWindow"},
    {"FormEditarPais", "CountryEditor"},
    {"FormPasswords", "Navigator"},
    {"FormGeneradorPasswords", "PasswordGenerator"},
    {"FormOpciones", "Options"},
    {"FormBuscarTexto", "FindText"},
    {"FormLocalizarRegistro", "LocateRecord"},
    {"FormVerMemo", "NotesViewer"},
    {"FormVerImagenes", "ImageViewer"},
    {"FmCalculadora", "Calculator"},
    {"FormHacerBackup", "Backup"},
    {"FormRestaurarBackup", "Restore"},
    {"FormReindexarBD", "DatabaseMaintenance"},
    {"FormEstructuraBd", "DatabaseUpgrade"},
    {"FormConfig", "TableConfigurations"},
    {"FormEditarConfig", "TableConfigurationEditor"},
    {"FormAcercade", "About"},
    {"FormComun", "CommonActions"},
    {"FormAvisos", "Message"},
    {"FormAvisoOpcional", "OptionalWarning"},
    {"FormProgreso", "Progress"},
    {"FormPassword", "Password"},
    {"FormPalabraAcceso", "ProgramPassword"},
};

bool isFixedSizeCentredDialog(const WindowPositionTraits& window) {
    return window.centredOnScreen && window.fixedBorder;
}

} // namespace

QString windowPositionsPath() {
    return QDir(Directorio_Datos_Programa()).filePath(Nombre_Ejecutable(false) + ".ini");
}

QString positionSection(const QString& windowName) {
    for (const SectionName& entry : kSectionNames) {
        const QLatin1String designed(entry.windowName);
        // Matching is by prefix, case-insensitively, and the rest must be empty or digits.
        // "FormGrupos2" gives "GroupsWindow2", while "FormGruposX" matches no entry and keeps its
        // own name. For the same reason "FormPasswords" can never fall under "Password", whatever
        // the order of the table.
        if (!windowName.startsWith(designed, Qt::CaseInsensitive))
            continue;
        // A numbered window ("FormGrupos2") keeps its number.
        const QString number = windowName.mid(designed.size());
        bool numeric = number.isEmpty();
        if (!numeric)
            number.toUInt(&numeric);
        if (numeric)
            return QLatin1String(entry.section) + number;
    }
    return windowName;
}

bool shouldSavePosition(const WindowPositionTraits& window, bool savingAllowed) {
    // A fixed-size dialog centred on the screen is never saved, since it always opens in the same
    // place.
    return window.topLevel && savingAllowed && !window.excluded &&
           !isFixedSizeCentredDialog(window) && window.linkedToPositionOption;
}

bool shouldRestorePosition(const WindowPositionTraits& window, bool savingAllowed,
                           bool fPosicionVentanas) {
    // Saving does not depend on fPosicionVentanas; restoring also requires it to be on.
    return shouldSavePosition(window, savingAllowed) && fPosicionVentanas;
}

bool savePosition(const QString& file, const QString& windowName, const QRect& normalBounds,
                  bool maximized, bool normalState) {
    // The folder must already exist, because savePosition does not create it.
    if (!usableName(windowName) || !QFileInfo(QFileInfo(file).absolutePath()).isDir())
        return false;
    auto ini = loadIni(file);
    if (!ini)
        return false;
    const QString section = positionSection(windowName);
    if (section != windowName) {
        // A position saved by an earlier version moves to the English section whole, so that
        // the bounds kept while maximised are not lost.
        if (!hasBounds(*ini, section) && hasBounds(*ini, windowName)) {
            // Every key is copied, including empty values for keys missing under the old name.
            for (const char* key : kPositionKeys)
                ini->setValue(section, QLatin1String(key),
                              ini->value(windowName, QLatin1String(key)).value_or(QString()));
        }
        // The old section is removed even when the English one already had bounds.
        ini->removeSection(windowName);
    }
    // In the maximised or minimised state the saved normal bounds stay as they were, and only
    // Maximized changes.
    if (normalState) {
        ini->setValue(section, QStringLiteral("Left"), QString::number(normalBounds.left()));
        ini->setValue(section, QStringLiteral("Top"), QString::number(normalBounds.top()));
        ini->setValue(section, QStringLiteral("Width"), QString::number(normalBounds.width()));
        ini->setValue(section, QStringLiteral("Height"), QString::number(normalBounds.height()));
    }
    ini->setValue(section, QStringLiteral("Maximized"),
                  maximized ? QStringLiteral("1") : QStringLiteral("0"));
    return storeIni(file, *ini);
}

std::optional<SavedPosition> restorePosition(const QString& file, const QString& windowName) {
    if (!usableName(windowName) || !QFileInfo::exists(file))
        return std::nullopt;
    const auto ini = loadIni(file);
    if (!ini)
        return std::nullopt;
    // Until it is saved again, a window's position may still be under its object name.
    const QString english = positionSection(windowName);
    // Prefers the English section when it has a Width, else the one under the object name.
    const QString section = hasBounds(*ini, english) ? english : windowName;
    const int left = intValue(*ini, section, QStringLiteral("Left"));
    const int top = intValue(*ini, section, QStringLiteral("Top"));
    const int width = intValue(*ini, section, QStringLiteral("Width"));
    const int height = intValue(*ini, section, QStringLiteral("Height"));
    // A missing or non-numeric value also reads as 0 here, so the position is returned only when
    // all four bounds parse as non-zero numbers.
    if (left == 0 || top == 0 || width == 0 || height == 0)
        return std::nullopt;
    if (width < 0 || height < 0) // damaged entry; a window cannot take it
        return std::nullopt;
    return SavedPosition{QRect(left, top, width, height),
                         boolValue(*ini, section, QStringLiteral("Maximized"))};
}

} // namespace tovik
