#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A small INI text: "[section]" headers and "key=value" lines. Section and key names compare
// without regard to letter case; lines that are neither (comments, blank lines) are kept as
// they are, so a file edited by hand survives a rewrite.
namespace tovik {

class IniText {
public:
    static IniText parse(const QString& text);
    QString toText() const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // Takes the section with its lines out; nothing happens when there is none.
    void removeSection(const QString& section);

private:
    struct Section {
        QString name; // empty for the lines before the first header
        QStringList lines;
    };

    const Section* findSection(const QString& name) const;
    Section& sectionFor(const QString& name);

    QList<Section> m_sections;
};

} // namespace tovik
