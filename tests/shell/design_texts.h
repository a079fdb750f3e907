#pragma once

#include "options/translation_table.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace tovik {
class TFormModuloDatos;
}

namespace tovik::test {

// One text a window's design gives, before any translation: the row that would cover it.
struct DesignText {
    QString windowClass;
    QString component; // the object name; empty for the window's own caption
    QString property;  // "Caption", "Hint", "Items" or "FormCaption"
    QString text;
};

// Every caption, hint and item text of the window and of its widgets, actions and menus,
// leaving out the parts Qt makes inside its own controls and components marked as dynamic.
QList<DesignText> designTexts(QWidget& window);

// The controls a person can reach that have nothing a screen reader could call them by: no
// accessible name, no text, no tool tip and no label pointing at them. Named by object name.
QStringList controlsWithoutName(QWidget& window);

// The texts no row of the table covers (same class, component and property).
QList<DesignText> uncovered(const QList<DesignText>& texts, const LanguageTable& table);

// A design text as the row of the table source that covers it (the text itself as translation).
LanguageRow rowFor(const DesignText& text);

// The windows of the program, each made by a factory over whatever fixture it needs.
struct CatalogueEntry {
    QString name; // the window class, or the class and a variant
    std::function<std::unique_ptr<QWidget>()> create;
};

class WindowCatalogue {
public:
    WindowCatalogue();
    ~WindowCatalogue();
    WindowCatalogue(const WindowCatalogue&) = delete;
    WindowCatalogue& operator=(const WindowCatalogue&) = delete;

    bool isReady() const;
    // The data modules the windows work on, made as the program makes them.
    TFormModuloDatos* dataModule() const;
    const QList<CatalogueEntry>& entries() const { return m_entries; }

private:
    struct Fixture;
    std::unique_ptr<Fixture> m_fixture;
    QList<CatalogueEntry> m_entries;
};

} // namespace tovik::test
