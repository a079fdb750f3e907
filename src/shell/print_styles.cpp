/*
 * Keeps the list of page styles offered for printing and moves it to and from a small JSON file
 * whose root object holds a "styles" array, one object per style with caption, orientation, paper
 * and margins. Loading checks the file's size and syntax, drops entries that cannot be read and
 * fails when none are left. Captions are put into English as they are read, and saving writes
 * every style in memory back as one whole file.
 */
#include "shell/print_styles.h"

#include "util/private_files.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tovik {

namespace {

// Far more than any list of styles needs; a larger file is not ours.
constexpr qint64 kMaxFileSize = 256 * 1024;

// Orientation is stored as the word "landscape" or "portrait", never as the enum's number.
QJsonObject toJson(const PrintStyle& style) {
    QJsonObject object;
    object.insert(QStringLiteral("caption"), style.caption);
    object.insert(QStringLiteral("orientation"), style.orientation == PageOrientation::Landscape
                                                     ? QStringLiteral("landscape")
                                                     : QStringLiteral("portrait"));
    object.insert(QStringLiteral("paper"), style.paper);
    object.insert(QStringLiteral("margins"), style.marginsMm);
    return object;
}

// Gives nothing for a value that is not an object or whose caption is blank; an absent or unusable
// paper or margin keeps the PrintStyle default ("A4", 12.7 mm).
std::optional<PrintStyle> fromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    PrintStyle style;
    // The caption is renamed before the blank check, so the check sees the caption that will be
    // kept.
    style.caption = englishStyleCaption(object.value(QStringLiteral("caption")).toString());
    if (style.caption.trimmed().isEmpty())
        return std::nullopt;
    // Any orientation other than exactly "landscape", including a missing one, reads as portrait.
    style.orientation =
        object.value(QStringLiteral("orientation")).toString() == QStringLiteral("landscape")
            ? PageOrientation::Landscape
            : PageOrientation::Portrait;
    style.paper = object.value(QStringLiteral("paper")).toString(style.paper);
    const double margins = object.value(QStringLiteral("margins")).toDouble(style.marginsMm);
    // Out-of-range margins fall back to the default, so 150 or -1 both give 12.7.
    if (margins >= 0 && margins <= 100)
        style.marginsMm = margins;
    return style;
}

} // namespace

QList<PrintStyle> PrintStyles::defaults() {
    return {
        {QStringLiteral("Portrait"), PageOrientation::Portrait, QStringLiteral("A4"), 12.7},
        {QStringLiteral("Landscape"), PageOrientation::Landscape, QStringLiteral("A4"), 12.7},
        {QStringLiteral("Letter"), PageOrientation::Portrait, QStringLiteral("Letter"), 12.7},
    };
}

// On every failure m_styles is left as it was, because it is replaced only at the end.
Result<void> PrintStyles::load(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (file.size() > kMaxFileSize)
        return fail(QStringLiteral("The print styles file is too large: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The print styles file could not be read: %1").arg(path));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fail(QStringLiteral("The print styles file is damaged: %1").arg(path));
    QList<PrintStyle> styles;
    // A missing or non-array "styles" key gives an empty array, which ends in the "holds no
    // styles" failure below.
    for (const QJsonValue& value : document.object().value(QStringLiteral("styles")).toArray()) {
        if (std::optional<PrintStyle> style = fromJson(value))
            styles.append(*style);
    }
    if (styles.isEmpty())
        return fail(QStringLiteral("The print styles file holds no styles: %1").arg(path));
    m_styles = std::move(styles);
    return {};
}

Result<void> PrintStyles::save(const QString& path) const {
    QJsonArray array;
    for (const PrintStyle& style : m_styles)
        array.append(toJson(style));
    QJsonObject root;
    root.insert(QStringLiteral("styles"), array);
    const QByteArray bytes = QJsonDocument(root).toJson();
    if (auto written = writePrivateFile(path, bytes); !written)
        return fail(
            QStringLiteral("The print styles could not be saved. %1").arg(written.message()));
    return {};
}

QString printStylesPath() {
    return QDir(Directorio_Datos_Programa()).filePath(programFileName(QStringLiteral(".psm")));
}

// Each pair replaces only its first match, searched in the text already renamed: "Carta apaisado"
// first becomes "Carta Landscape", then "Letter Landscape".
QString englishStyleCaption(const QString& caption) {
    static const std::pair<QString, QString> kRenames[] = {
        {QStringLiteral("Vertical"), QStringLiteral("Portrait")},
        {QStringLiteral("Apaisado"), QStringLiteral("Landscape")},
        {QStringLiteral("Carta"), QStringLiteral("Letter")},
    };
    QString result = caption;
    for (const auto& [from, to] : kRenames) {
        const qsizetype at = result.indexOf(from, 0, Qt::CaseInsensitive);
        if (at >= 0)
            result.replace(at, from.size(), to);
    }
    return result;
}

} // namespace tovik
