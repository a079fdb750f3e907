/*
 * Edits a ViewFilter with one row of widgets per condition. Each row has a column combo that
 * carries the field name as item data, an operator combo that carries the operator's integer
 * value, and two line edits shown according to the operator's value count. setFilter rebuilds the
 * rows and sets aside in m_kept the conditions on fields not offered. filter() reads the rows back
 * after those kept conditions, so they survive the round trip unchanged. Every edit, and the
 * And/Or choice, calls refreshPreview, which renders filter() with column captions in place of
 * field names.
 */
#include "grids/filter_builder_dialog.h"

#include "grids/filter_match.h"
#include "options/translation.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovik::grids {

namespace {

// The operator combo's item order. addCondition maps a condition's operator to its index in this
// list, so an operator missing from it would show as Equal. The list is built once and shared.
const QList<FilterOperator>& builderOperators() {
    static const QList<FilterOperator> list = {
        FilterOperator::Equal,       FilterOperator::NotEqual,       FilterOperator::Less,
        FilterOperator::LessOrEqual, FilterOperator::Greater,        FilterOperator::GreaterOrEqual,
        FilterOperator::Contains,    FilterOperator::DoesNotContain, FilterOperator::BeginsWith,
        FilterOperator::EndsWith,    FilterOperator::Blank,          FilterOperator::NonBlank,
        FilterOperator::Between,     FilterOperator::InList};
    return list;
}

// A value as the user types it: texts as they are, other values as the filter text writes
// them without the quotes.
QString valueEditText(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    const QString text = filterValueText(value);
    // Only the outer quotes are cut. For example, a QDate written as 'yyyy-MM-dd' by
    // filterValueText comes back as yyyy-MM-dd, and numbers, which are not quoted, pass through as
    // they are.
    return text.startsWith(QLatin1Char('\'')) ? text.mid(1, text.size() - 2) : text;
}

// A typed whole number filters as a number; any other text as text (compared with dates and
// numbers by reading it as one).
QVariant typedValue(const QString& text) {
    bool whole = false;
    // " 42 " becomes the number 42. "4.5", "12a" and empty text fail and stay text, and empty text
    // is a blank value to the Equal test.
    const qlonglong number = text.trimmed().toLongLong(&whole);
    return whole ? QVariant(number) : QVariant(text);
}

} // namespace

// Widgets of one condition line. The Row record is owned through m_rows and deleted by hand, while
// its widgets are children of widget, which is a child of the dialog.
struct FilterBuilderDialog::Row {
    QWidget* widget = nullptr;
    QComboBox* field = nullptr;
    QComboBox* op = nullptr;
    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
};

FilterBuilderDialog::FilterBuilderDialog(const QList<QPair<QString, QString>>& columns,
                                         const ViewFilter& filter, QWidget* parent)
    : QDialog(parent)
    , tFormBase(this)
    , m_columns(columns)
    , m_join(new QComboBox(this))
    , m_rowsLayout(new QVBoxLayout)
    , m_preview(new QLabel(this)) {
    fSinPosicion = true;
    setObjectName(QStringLiteral("FilterBuilder"));
    setWindowTitle(QStringLiteral("Filter builder"));
    auto* layout = new QVBoxLayout(this);
    auto* joinRow = new QHBoxLayout;
    auto* joinLabel = new QLabel(QStringLiteral("Show the rows that meet"), this);
    joinLabel->setObjectName(QStringLiteral("LblJoin"));
    m_join->setObjectName(QStringLiteral("FilterJoin"));
    m_join->setAccessibleName(QStringLiteral("How the conditions join"));
    // Index 0 is And and index 1 is Or, which is how filter() reads the choice back.
    m_join->addItem(QStringLiteral("all of the conditions (and)"));
    m_join->addItem(QStringLiteral("any of the conditions (or)"));
    m_join->setCurrentIndex(filter.join == FilterJoin::Or ? 1 : 0);
    joinLabel->setBuddy(m_join);
    joinRow->addWidget(joinLabel);
    joinRow->addWidget(m_join);
    joinRow->addStretch(1);
    layout->addLayout(joinRow);
    layout->addLayout(m_rowsLayout);
    auto* add = new QPushButton(QStringLiteral("Add a condition"), this);
    add->setObjectName(QStringLiteral("AddCondition"));
    layout->addWidget(add, 0, Qt::AlignLeft);
    m_preview->setObjectName(QStringLiteral("FilterPreview"));
    m_preview->setProperty(kDynamicTextProperty, true);
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setWordWrap(true);
    m_preview->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_preview);
    layout->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, [this] {
        // A new row takes the first offered column with Equal and no values. With no columns,
        // value(0) gives an empty field name, and filter() drops such a row.
        addCondition({m_columns.value(0).first, FilterOperator::Equal, {}});
    });
    connect(m_join, &QComboBox::currentIndexChanged, this, &FilterBuilderDialog::refreshPreview);

    setFilter(filter);
    resize(560, 260);
    refreshPreview();
}

void FilterBuilderDialog::setFilter(const ViewFilter& filter) {
    // The row widgets are deleted once control returns to the event loop, while the Row records go
    // at once.
    for (Row* row : m_rows) {
        row->widget->deleteLater();
        delete row;
    }
    m_rows.clear();
    // Cleared so that conditions set aside from an earlier filter do not pile up.
    m_kept = {};
    m_join->setCurrentIndex(filter.join == FilterJoin::Or ? 1 : 0);
    for (const FilterCondition& condition : filter.conditions) {
        // The match ignores case, as does findData with MatchFixedString in addCondition, so the
        // row selects the same column this test found.
        const bool offered = std::any_of(m_columns.begin(), m_columns.end(), [&](const auto& c) {
            return c.first.compare(condition.fieldName, Qt::CaseInsensitive) == 0;
        });
        if (offered)
            addCondition(condition);
        else
            m_kept.conditions << condition;
    }
    // At least one row whenever any column is offered. Left untouched, it yields an Equal test
    // against empty text, which matches blank values.
    if (m_rows.isEmpty() && !m_columns.isEmpty())
        addCondition({m_columns.first().first, FilterOperator::Equal, {}});
    refreshPreview();
}

QStringList FilterBuilderDialog::offeredFields() const {
    QStringList fields;
    for (const auto& column : m_columns)
        fields << column.first;
    return fields;
}

void FilterBuilderDialog::addCondition(const FilterCondition& condition) {
    auto* row = new Row;
    row->widget = new QWidget(this);
    // The rows are made by code, one per condition, in the program's own words.
    row->widget->setProperty(kDynamicTextProperty, true);
    auto* line = new QHBoxLayout(row->widget);
    line->setContentsMargins(0, 0, 0, 0);
    row->field = new QComboBox(row->widget);
    row->field->setAccessibleName(QStringLiteral("Column"));
    for (const auto& [fieldName, caption] : m_columns)
        row->field->addItem(caption, fieldName);
    const int fieldIndex =
        row->field->findData(condition.fieldName, Qt::UserRole, Qt::MatchFixedString);
    // findData gives -1 for a field not among the columns, so the row falls back to the first
    // column.
    row->field->setCurrentIndex(std::max(0, fieldIndex));
    row->op = new QComboBox(row->widget);
    row->op->setAccessibleName(QStringLiteral("Operator"));
    for (const FilterOperator op : builderOperators())
        row->op->addItem(operatorText(op), static_cast<int>(op));
    row->op->setCurrentIndex(
        std::max(0, static_cast<int>(builderOperators().indexOf(condition.op))));
    row->first = new QLineEdit(row->widget);
    row->first->setAccessibleName(QStringLiteral("Value"));
    row->second = new QLineEdit(row->widget);
    row->second->setAccessibleName(QStringLiteral("Second value"));
    // List values are shown joined by "; ". filter() splits them on ';', skipping empty parts and
    // trimming each one.
    if (condition.op == FilterOperator::InList) {
        QStringList items;
        for (const QVariant& value : condition.values)
            items << valueEditText(value);
        row->first->setText(items.join(QStringLiteral("; ")));
        row->first->setPlaceholderText(QStringLiteral("values separated by ;"));
    } else {
        row->first->setText(condition.values.isEmpty() ? QString()
                                                       : valueEditText(condition.values.at(0)));
        row->second->setText(condition.values.size() > 1 ? valueEditText(condition.values.at(1))
                                                         : QString());
    }
    auto* remove = new QToolButton(row->widget);
    remove->setText(QStringLiteral("\u2715"));
    remove->setAccessibleName(QStringLiteral("Remove this condition"));
    remove->setToolTip(remove->accessibleName());
    remove->setAutoRaise(true);
    line->addWidget(row->field, 2);
    line->addWidget(row->op, 2);
    line->addWidget(row->first, 3);
    line->addWidget(row->second, 2);
    line->addWidget(remove);
    // A value count of 0 hides both edits, 1 shows the first, 2 (Between) shows both, and -1
    // (InList) shows only the first.
    const auto showValues = [row] {
        const int count =
            operatorValueCount(static_cast<FilterOperator>(row->op->currentData().toInt()));
        row->first->setVisible(count != 0);
        row->second->setVisible(count == 2);
    };
    showValues();
    connect(row->op, &QComboBox::currentIndexChanged, this, [this, showValues] {
        showValues();
        refreshPreview();
    });
    connect(row->field, &QComboBox::currentIndexChanged, this,
            &FilterBuilderDialog::refreshPreview);
    connect(row->first, &QLineEdit::textChanged, this, &FilterBuilderDialog::refreshPreview);
    connect(row->second, &QLineEdit::textChanged, this, &FilterBuilderDialog::refreshPreview);
    QWidget* widget = row->widget;
    // The lambda captures the row's widget, not the Row, and removeRow finds the record by that
    // widget.
    connect(remove, &QToolButton::clicked, this, [this, widget] { removeRow(widget); });
    m_rowsLayout->addWidget(row->widget);
    m_rows << row;
    refreshPreview();
}

void FilterBuilderDialog::removeRow(QWidget* widget) {
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i)->widget != widget)
            continue;
        // takeAt unlinks the record and delete frees it. The widget follows through deleteLater.
        delete m_rows.takeAt(i);
        widget->deleteLater();
        break;
    }
    refreshPreview();
}

ViewFilter FilterBuilderDialog::filter() const {
    ViewFilter result;
    result.join = m_join->currentIndex() == 1 ? FilterJoin::Or : FilterJoin::And;
    // Conditions the dialog does not show come first, then one condition per row in row order.
    result.conditions = m_kept.conditions;
    for (const Row* row : m_rows) {
        FilterCondition condition;
        condition.fieldName = row->field->currentData().toString();
        condition.op = static_cast<FilterOperator>(row->op->currentData().toInt());
        const int count = operatorValueCount(condition.op);
        // InList: "1; 2 ;x" gives the number 1, the number 2 and the text "x".
        if (count == -1) {
            for (const QString& item :
                 row->first->text().split(QLatin1Char(';'), Qt::SkipEmptyParts))
                condition.values << typedValue(item.trimmed());
        } else if (count >= 1) {
            // An empty edit still adds a value, an empty string.
            condition.values << typedValue(row->first->text());
            if (count == 2)
                condition.values << typedValue(row->second->text());
        }
        if (!condition.fieldName.isEmpty())
            result.conditions << condition;
    }
    return result;
}

// A field not among the columns shows under its own name. This is the case for every kept
// condition in the preview.
QString FilterBuilderDialog::captionOf(const QString& fieldName) const {
    for (const auto& [field, caption] : m_columns)
        if (field.compare(fieldName, Qt::CaseInsensitive) == 0)
            return caption;
    return fieldName;
}

QString FilterBuilderDialog::previewText() const {
    return filterDisplayText(filter(), [this](const QString& f) { return captionOf(f); });
}

void FilterBuilderDialog::refreshPreview() {
    m_preview->setText(previewText());
}

} // namespace tovik::grids
