#pragma once

#include "util/result.h"

#include <QList>
#include <QString>

// The page styles offered when printing: a small file of the program's own in the program data
// folder, read at start and written whole whenever a style changes.
namespace tovik {

enum class PageOrientation { Portrait, Landscape };

struct PrintStyle {
    QString caption;
    PageOrientation orientation = PageOrientation::Portrait;
    QString paper = QStringLiteral("A4"); // a paper name Qt knows ("A4", "Letter" ...)
    double marginsMm = 12.7;
    bool operator==(const PrintStyle&) const = default;
};

class PrintStyles {
public:
    // "Portrait" and "Landscape" on A4 and "Letter" on letter paper.
    static QList<PrintStyle> defaults();

    const QList<PrintStyle>& styles() const { return m_styles; }
    void setStyles(QList<PrintStyle> styles) { m_styles = std::move(styles); }

    // Reads the file; a missing file leaves the defaults. Captions carried over from older
    // files are put into English once.
    Result<void> load(const QString& path);
    // Writes the file whole (a new file renamed over the old one), private to the user.
    Result<void> save(const QString& path) const;

private:
    QList<PrintStyle> m_styles = defaults();
};

// The file beside the options: the executable's base name with ".psm".
QString printStylesPath();

// The first occurrence of "Vertical", "Apaisado" or "Carta" (any letter case) becomes
// "Portrait", "Landscape" or "Letter".
QString englishStyleCaption(const QString& caption);

} // namespace tovik
