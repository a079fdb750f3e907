/*
 * Converts a view's settings to and from the name-to-text property map stored in a ViewLayout,
 * driven by one table of property descriptors. Each entry pairs a property name with a bit mask of
 * the view kinds that use it. It also holds a writer that renders one ViewSettings field as text
 * and a reader that parses text back into that field. settingsToProperties runs each writer whose
 * scope includes the kind. settingsFromProperties copies a base and runs the readers for names
 * that are both in the map and in scope, stopping at the first value that fails to parse.
 */
#include "grids/view_properties.h"

#include <functional>
#include <vector>

namespace tovik::grids {

namespace {

// Masks over kindBit: AllKinds covers all four kinds, TableKinds is Table and Banded (0x1|0x2),
// and NotBanded is every kind but Banded (0x1|0x4|0x8 = 0xD).
enum Scope : unsigned { AllKinds = 0xF, TableKinds = 0x3, NotBanded = 0xD };

unsigned kindBit(ViewKind kind) {
    switch (kind) {
    case ViewKind::Table:
        return 0x1;
    case ViewKind::Banded:
        return 0x2;
    case ViewKind::Card:
        return 0x4;
    case ViewKind::Chart:
        return 0x8;
    }
    // Reached only for a value outside the enum; a zero bit matches no scope, so such a kind
    // writes and reads nothing.
    return 0;
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

Result<bool> readBool(const QString& name, const QString& text) {
    // Case-insensitive, so "TRUE" or "False" are read; any other text, including empty or
    // space-padded text, fails.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return fail(QStringLiteral("The view property %1 has the value \"%2\", which is not true or "
                               "false.")
                    .arg(name, text));
}

Result<int> readInt(const QString& name, const QString& text) {
    bool ok = false;
    // Surrounding spaces are trimmed, so " 12 " reads as 12; empty text or a value beyond int
    // range fails.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return fail(QStringLiteral("The view property %1 has the value \"%2\", which is not a "
                                   "whole number.")
                        .arg(name, text));
    return value;
}

// One property: its name, scope, how it is written and how it is read into the settings.
struct Property {
    const char* name;
    unsigned scope;
    std::function<QString(const ViewSettings&)> write;
    // Writes into the settings passed in; the name argument only feeds failure messages.
    std::function<Result<void>(ViewSettings&, const QString& name, const QString& text)> read;
};

// Uses a pointer to member so one lambda pair serves every flag; the member is written only after
// readBool succeeds.
Property boolProperty(const char* name, unsigned scope, bool ViewSettings::*member) {
    return {name, scope, [member](const ViewSettings& s) { return boolText(s.*member); },
            [member](ViewSettings& s, const QString& n, const QString& text) -> Result<void> {
                const Result<bool> value = readBool(n, text);
                if (!value)
                    return value.failure();
                s.*member = *value;
                return {};
            }};
}

// Same as boolProperty for whole numbers; no range is checked, so any value that parses, such as
// -1, is stored.
Property intProperty(const char* name, unsigned scope, int ViewSettings::*member) {
    return {name, scope, [member](const ViewSettings& s) { return QString::number(s.*member); },
            [member](ViewSettings& s, const QString& n, const QString& text) -> Result<void> {
                const Result<int> value = readInt(n, text);
                if (!value)
                    return value.failure();
                s.*member = *value;
                return {};
            }};
}

const std::vector<Property>& properties() {
    // Built once on first call; its order is the reading order, which decides whose failure is
    // reported when several values are bad.
    static const std::vector<Property> list = {
        boolProperty("LevelActive", AllKinds, &ViewSettings::levelActive),
        boolProperty("Indicator", TableKinds, &ViewSettings::indicator),
        boolProperty("ColumnAutoWidth", TableKinds, &ViewSettings::columnAutoWidth),
        boolProperty("CellEndEllipsis", AllKinds, &ViewSettings::cellEndEllipsis),
        boolProperty("CellAutoHeight", AllKinds, &ViewSettings::cellAutoHeight),
        intProperty("CellTextMaxLineCount", NotBanded, &ViewSettings::cellTextMaxLineCount),
        {"GridLines", TableKinds,
         [](const ViewSettings& s) { return QString::number(static_cast<int>(s.gridLines)); },
         [](ViewSettings& s, const QString& n, const QString& text) -> Result<void> {
             const Result<int> value = readInt(n, text);
             if (!value)
                 return value.failure();
             // 0 to 3 matches the four GridLines enumerators, Both = 0 through Horizontal = 3.
             if (*value < 0 || *value > 3)
                 return fail(QStringLiteral("The view property %1 has the value \"%2\", which is "
                                            "not a grid-lines choice (0 to 3).")
                                 .arg(n, text));
             s.gridLines = static_cast<GridLines>(*value);
             return {};
         }},
        boolProperty("CellHints", AllKinds, &ViewSettings::cellHints),
        {"PreviewField", TableKinds, [](const ViewSettings& s) { return s.previewField; },
         [](ViewSettings& s, const QString&, const QString& text) -> Result<void> {
             // Taken as it is, so any text, empty included, is accepted.
             s.previewField = text;
             return {};
         }},
        intProperty("PreviewMaxLineCount", TableKinds, &ViewSettings::previewMaxLineCount),
        boolProperty("ColumnFiltering", AllKinds, &ViewSettings::columnFiltering),
        boolProperty("GroupsAlwaysExpanded", TableKinds, &ViewSettings::groupsAlwaysExpanded),
        boolProperty("CellSelect", AllKinds, &ViewSettings::cellSelect),
        boolProperty("InvertSelect", AllKinds, &ViewSettings::invertSelect),
        boolProperty("ColumnHidingOnGrouping", TableKinds, &ViewSettings::columnHidingOnGrouping),
        boolProperty("SumariosNoVacios", TableKinds, &ViewSettings::summariesIgnoreEmpty),
        boolProperty("Navigator", AllKinds, &ViewSettings::navigator),
        boolProperty("HeaderAutoHeight", AllKinds, &ViewSettings::headerAutoHeight),
    };
    return list;
}

} // namespace

QMap<QString, QString> settingsToProperties(const ViewSettings& settings, ViewKind kind) {
    QMap<QString, QString> map;
    for (const Property& property : properties())
        if (property.scope & kindBit(kind))
            map.insert(QLatin1String(property.name), property.write(settings));
    return map;
}

Result<ViewSettings> settingsFromProperties(const ViewSettings& base,
                                            const QMap<QString, QString>& map, ViewKind kind) {
    // Works on a copy, so a failure leaves base untouched; fields whose names are absent from the
    // map keep base's values.
    ViewSettings settings = base;
    for (const Property& property : properties()) {
        const QString name = QLatin1String(property.name);
        const auto it = map.constFind(name);
        // Names in the map that the table lacks are never looked at, because the loop walks the
        // table, not the map.
        if (it == map.constEnd() || !(property.scope & kindBit(kind)))
            continue;
        const Result<void> read = property.read(settings, name, it.value());
        if (!read)
            return read.failure();
    }
    return settings;
}

} // namespace tovik::grids
