/*
 * Builds a popup list with four fixed italic entries followed by one checkable entry per column
 * value, and pre-checks each value that compares equal to any entry of checked. A click on a fixed
 * entry emits that entry's signal and closes the popup, while any change of a check box gathers
 * every checked value and emits them together. List rows map back to m_values by subtracting
 * kFirstValueRow, so the list and m_values must stay in the same order.
 */
#include "grids/grid_filter_popup.h"

#include "grids/filter_match.h"

#include <QListWidget>
#include <QVBoxLayout>

namespace tovik::grids {

FilterPopup::FilterPopup(const QString& caption, const QList<FilterValue>& values,
                         const QVariantList& checked, QWidget* parent)
    : QFrame(parent, Qt::Popup)
    , m_list(new QListWidget(this))
    , m_values(values) {
    setObjectName(QStringLiteral("FilterPopup"));
    // The popup deletes itself once closed, so a pointer kept by the caller must not be used after
    // close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_list);
    m_list->setAccessibleName(QStringLiteral("Filter values of the %1 column").arg(caption));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setStyleSheet(QStringLiteral("QListWidget::item { padding: 3px 6px; }"));
    for (const QString& fixed : {QStringLiteral("(All)"), QStringLiteral("(Custom...)"),
                                 QStringLiteral("(Blanks)"), QStringLiteral("(Non blanks)")}) {
        auto* item = new QListWidgetItem(fixed, m_list);
        QFont italic = item->font();
        italic.setItalic(true);
        item->setFont(italic);
    }
    for (const FilterValue& entry : values) {
        auto* item = new QListWidgetItem(entry.text, m_list);
        // Only value items get these flags, so they are checkable but not selectable; the fixed
        // entries keep the default flags.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        const bool on = std::any_of(checked.begin(), checked.end(), [&entry](const QVariant& v) {
            return compareGridValues(v, entry.value) == 0;
        });
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // At most 16 rows fit in the popup's height; with 30 values there are 34 items, so the popup
    // is sized for 16 and the list scrolls.
    const int rows = std::min(static_cast<int>(m_list->count()), 16);
    m_list->ensurePolished();
    // The floor of font height plus 8 leaves room for the 3 px padding above and below each item
    // set by the style sheet.
    const int rowHeight = std::max(m_list->sizeHintForRow(0), fontMetrics().height() + 8);
    resize(std::max(200, m_list->sizeHintForColumn(0) + 40), rows * rowHeight + 6);
    // The signals are connected only after filling, so the setCheckState calls above emit no
    // valuesChosen.
    connect(m_list, &QListWidget::itemClicked, this, &FilterPopup::itemClicked);
    connect(m_list, &QListWidget::itemChanged, this, &FilterPopup::itemChanged);
}

void FilterPopup::itemClicked(QListWidgetItem* item) {
    const int row = m_list->row(item);
    if (row >= kFirstValueRow) {
        // A click on the text (not the box) toggles the value too.
        return;
    }
    switch (row) {
    case 0:
        Q_EMIT allChosen();
        break;
    case 1:
        Q_EMIT customChosen();
        break;
    case 2:
        Q_EMIT blanksChosen();
        break;
    default:
        Q_EMIT nonBlanksChosen();
        break;
    }
    close();
}

void FilterPopup::itemChanged(QListWidgetItem*) {
    QVariantList chosen;
    // A list row minus kFirstValueRow indexes m_values; for example, row 6 is m_values[2].
    for (int row = kFirstValueRow; row < m_list->count(); ++row)
        if (m_list->item(row)->checkState() == Qt::Checked)
            chosen << m_values.at(row - kFirstValueRow).value;
    Q_EMIT valuesChosen(chosen);
}

} // namespace tovik::grids
