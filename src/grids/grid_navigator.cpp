/*
 * Builds the bar of tool buttons under a grid from one static table, whose rows follow the order
 * of NavigatorButton, so a button's place in m_buttons equals its enum value. Each button passes
 * its click on as clicked(which), and nothing here moves a record itself. setRecord is the one way
 * the bar learns where the grid stands: it rewrites the record text and switches the move buttons
 * on or off.
 */
#include "grids/grid_navigator.h"

#include "grids/grid_glyphs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tovik::grids {

namespace {

// One row of the button table: the button, its object name, its fallback text symbol and whether
// it starts visible.
struct ButtonLook {
    NavigatorButton which;
    const char* name;
    const char16_t* glyph;
    bool shown;
};

// The rows must stay in enum order, since button() finds a button by its enum value as an index
// into m_buttons.
const QList<ButtonLook>& looks() {
    static const QList<ButtonLook> list = {
        {NavigatorButton::First, "NavigatorFirst", u"\u23EE", true},
        {NavigatorButton::PriorPage, "NavigatorPriorPage", u"\u23EA", true},
        {NavigatorButton::Prior, "NavigatorPrior", u"\u25C0", true},
        {NavigatorButton::Next, "NavigatorNext", u"\u25B6", true},
        {NavigatorButton::NextPage, "NavigatorNextPage", u"\u23E9", true},
        {NavigatorButton::Last, "NavigatorLast", u"\u23ED", true},
        {NavigatorButton::Insert, "NavigatorInsert", u"+", false},
        {NavigatorButton::Delete, "NavigatorDelete", u"\u2212", false},
        {NavigatorButton::Edit, "NavigatorEdit", u"\u270E", false},
        {NavigatorButton::Post, "NavigatorPost", u"\u2713", false},
        {NavigatorButton::Cancel, "NavigatorCancel", u"\u2715", false},
        {NavigatorButton::Refresh, "NavigatorRefresh", u"\u21BB", true},
        {NavigatorButton::SaveBookmark, "NavigatorSaveBookmark", u"\u2691", true},
        {NavigatorButton::GotoBookmark, "NavigatorGotoBookmark", u"\u21AA", true},
        {NavigatorButton::Filter, "NavigatorFilter", u"\u29E9", true},
    };
    return list;
}

// The moves and the filter get drawn glyphs; the rest a text symbol.
void setGlyph(QToolButton& button, const ButtonLook& look) {
    // The colour is read once, from the button's palette when it is made, and baked into the icon.
    const QColor colour = button.palette().color(QPalette::ButtonText);
    const int which = static_cast<int>(look.which);
    // This relies on First to Last sharing their numbers with NavigateStep; the six moves map
    // straight across.
    if (which <= static_cast<int>(NavigatorButton::Last)) {
        button.setIcon(navigationGlyph(static_cast<NavigateStep>(which), colour));
        return;
    }
    if (look.which == NavigatorButton::Filter) {
        button.setIcon(filterGlyph(colour));
        return;
    }
    button.setText(QString::fromUtf16(look.glyph));
}

} // namespace

QString GridNavigator::hint(NavigatorButton which) {
    switch (which) {
    case NavigatorButton::First:
        return QStringLiteral("Go to the first record");
    case NavigatorButton::PriorPage:
        return QStringLiteral("Go to the previous page");
    case NavigatorButton::Prior:
        return QStringLiteral("Go to the previous record");
    case NavigatorButton::Next:
        return QStringLiteral("Go to the next record");
    case NavigatorButton::NextPage:
        return QStringLiteral("Go to the next page");
    case NavigatorButton::Last:
        return QStringLiteral("Go to the last record");
    case NavigatorButton::Insert:
        return QStringLiteral("Insert a record");
    case NavigatorButton::Delete:
        return QStringLiteral("Delete the record");
    case NavigatorButton::Edit:
        return QStringLiteral("Edit the record");
    case NavigatorButton::Post:
        return QStringLiteral("Save the changes");
    case NavigatorButton::Cancel:
        return QStringLiteral("Cancel the changes");
    case NavigatorButton::Refresh:
        return QStringLiteral("Refresh the table information");
    case NavigatorButton::SaveBookmark:
        return QStringLiteral("Mark current record");
    case NavigatorButton::GotoBookmark:
        return QStringLiteral("Go to the last marked record");
    case NavigatorButton::Filter:
        return QStringLiteral("Show the filter builder dialog");
    }
    // Reached only for a value outside the enum, which gets an empty hint.
    return {};
}

GridNavigator::GridNavigator(QWidget* parent)
    : QWidget(parent)
    , m_record(new QLabel(this)) {
    setObjectName(QStringLiteral("Navigator"));
    setAccessibleName(QStringLiteral("Navigator"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(1);
    // Hidden buttons are still created and kept, so every enum value has a button.
    for (const ButtonLook& look : looks()) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(look.name));
        setGlyph(*button, look);
        button->setAutoRaise(true);
        // With no focus, a click leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(hint(look.which));
        button->setAccessibleName(hint(look.which));
        button->setMinimumWidth(26);
        button->setVisible(look.shown);
        const NavigatorButton which = look.which;
        connect(button, &QToolButton::clicked, this, [this, which] { Q_EMIT clicked(which); });
        layout->addWidget(button);
        // A gap of 8 pixels closes each group of buttons: the moves, the buttons through Refresh,
        // and the bookmarks.
        if (which == NavigatorButton::Last || which == NavigatorButton::Refresh ||
            which == NavigatorButton::GotoBookmark)
            layout->addSpacing(8);
        m_buttons << button;
    }
    m_record->setObjectName(QStringLiteral("NavigatorRecord"));
    m_record->setAccessibleName(QStringLiteral("Current record"));
    layout->addSpacing(8);
    layout->addWidget(m_record);
    layout->addStretch(1);
    // The bar starts as "Record 0 of 0", with every move button off.
    setRecord(-1, 0);
}

QToolButton* GridNavigator::button(NavigatorButton which) const {
    // QList::value gives nullptr for an index outside the list.
    return m_buttons.value(static_cast<int>(which));
}

// A negative position means no current record, and both directions are then off.
void GridNavigator::setRecord(int position, int count) {
    m_record->setText(position < 0
                          ? QStringLiteral("Record 0 of %1").arg(count)
                          : QStringLiteral("Record %1 of %2").arg(position + 1).arg(count));
    // For example, position 0 of 5 shows "Record 1 of 5", turns the backward moves off and leaves
    // the forward ones on. Position 4 of 5 turns the forward moves off. With count 0 and position
    // 0, atEnd is true because 0 >= -1.
    const bool atStart = position <= 0;
    const bool atEnd = position < 0 || position >= count - 1;
    for (const NavigatorButton which :
         {NavigatorButton::First, NavigatorButton::PriorPage, NavigatorButton::Prior})
        button(which)->setEnabled(!atStart);
    for (const NavigatorButton which :
         {NavigatorButton::Next, NavigatorButton::NextPage, NavigatorButton::Last})
        button(which)->setEnabled(!atEnd);
}

QString GridNavigator::recordText() const {
    return m_record->text();
}

} // namespace tovik::grids
