#pragma once

#include "grids/view_layout.h"
#include "util/result.h"

#include <QList>
#include <QString>
#include <utility>

// The stored text of a layout: sections of key=value lines, as an INI file has them, written in
// a fixed order so that the same layout always gives the same bytes. The first section names the
// window and the control ("[FormX.ViewName]"); names and values are escaped so that any text
// (line breaks, "=", "[", any character) comes back as it went in.
namespace tovik::grids {

// One section of a generic layout (a vertical grid's rows, a window's toolbars): its name and
// its key=value entries in order.
struct LayoutSection {
    QString name;
    QList<std::pair<QString, QString>> entries;

    QString value(const QString& key) const;
    void setValue(const QString& key, const QString& value); // replaces or appends
    bool operator==(const LayoutSection&) const = default;
};

// The layout of a control that is not a grid view: what kind of control it is and its sections,
// whose names are unique.
struct ControlLayout {
    QString controlName;
    QString kind; // "VerticalGrid", "Toolbars" ...: the control's own word, never empty
    QList<LayoutSection> sections;

    const LayoutSection* section(const QString& name) const;
    LayoutSection& sectionOrAppend(const QString& name);
    bool operator==(const ControlLayout&) const = default;
};

// A layout read back with the window name it was stored under.
template <class T>
struct StoredLayout {
    QString formName;
    T layout;
};

QString serialiseViewLayout(const QString& formName, const ViewLayout& layout);
Result<StoredLayout<ViewLayout>> parseViewLayout(const QString& text);

QString serialiseControlLayout(const QString& formName, const ControlLayout& layout);
Result<StoredLayout<ControlLayout>> parseControlLayout(const QString& text);

// The words a view's kind is stored under ("Table", "Banded", "Card", "Chart").
QString viewKindName(ViewKind kind);

} // namespace tovik::grids
