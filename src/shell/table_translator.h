#pragma once

#include "options/translation_table.h"
#include "shell/form_base.h"

#include <QList>

class QWidget;

// Puts the rows of the language table on a window: captions, hints, list items and the window's
// own caption, by window class and component name.
namespace tovik {

// The window's class as the table knows it: the Qt class name without its namespace.
QString windowClassName(const QWidget& window);

// Applies the rows to the window's components, in their order. Faults of the rows (no text,
// a list whose length differs from the control's) are written to the error log and skipped.
void applyLanguageRows(QWidget& window, const QList<LanguageRow>& rows);

// Translates the window from the open language table, once per window object.
void Leer_Idioma(QWidget& window);

// The translator the window base uses once the table is open.
class TableTranslator final : public WindowTranslator {
public:
    void translate(QWidget& window) override { Leer_Idioma(window); }
};

// The translation of the whole run: opens the table and installs the translator; closes and
// removes them when it ends. A missing or damaged table leaves the windows as they were built.
class [[nodiscard]] InterfaceTranslation {
public:
    InterfaceTranslation();
    ~InterfaceTranslation();
    InterfaceTranslation(const InterfaceTranslation&) = delete;
    InterfaceTranslation& operator=(const InterfaceTranslation&) = delete;

    bool isOpen() const { return m_open; }

private:
    TableTranslator m_translator;
    WindowTranslator* m_previous = nullptr;
    bool m_open = false;
};

} // namespace tovik
