/*
 * Implements the search rules and SearchWalk. The free functions decide which fields are offered,
 * what a field's text is and whether it matches. SearchWalk applies them record by record: the
 * constructor fixes the row order, the tested fields and the starting place, and holds back the
 * data set's scroll events. step tests one row, run repeats step, and finish restores the starting
 * record unless a match was found and releases the hold. The destructor calls finish, so a walk
 * left early still restores the position and gives the held events.
 */
#include "records/search_rules.h"

#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data/sql_text.h"
#include "records/search_messages.h"
#include "security/site_list.h"
#include "util/date_formats.h"
#include "util/text_case.h"

#include <QDateTime>

namespace tovik {

namespace {

const QString kSiteListField = QStringLiteral("mPasswords");

// The label comes from the field's own display label, else the catalogue's label for its name,
// else the bare name.
QString labelOf(const engine::Field& field) {
    if (!field.displayLabel.isEmpty())
        return field.displayLabel;
    const QString catalogued = fieldLabel(field.name);
    return catalogued.isEmpty() ? field.name : catalogued;
}

bool isYes(const QString& capitals) {
    return capitals == QLatin1String("YES") || capitals == QLatin1String("TRUE");
}

bool isNo(const QString& capitals) {
    return capitals == QLatin1String("NO") || capitals == QLatin1String("FALSE");
}

} // namespace

QList<SearchField> searchableFields(const engine::DataSet& dataSet) {
    QList<SearchField> fields;
    for (const engine::Field& field : dataSet.fields()) {
        if (TFormModuloDatos::Campo_Excluido_Busqueda(dataSet, true, field.name))
            continue;
        fields.append({field.name, labelOf(field)});
    }
    return fields;
}

QString searchFieldTypeName(engine::FieldType type) {
    return Nombre_Tipo_Campo(type);
}

QString searchFieldText(const engine::DataSet& dataSet, int fieldIndex) {
    if (fieldIndex < 0 || fieldIndex >= dataSet.fields().size())
        return {};
    const engine::Field& field = dataSet.fields().at(fieldIndex);
    const QVariant value = dataSet.value(fieldIndex);
    // The site list is compared in the form a grid shows it, so that a search can never tell
    // whether a user name or a password holds the text.
    if (field.name.compare(kSiteListField, Qt::CaseInsensitive) == 0)
        return Texto_Passwords_Visible(value.toString());
    if (value.isNull())
        return {};
    switch (field.type) {
    case engine::FieldType::Blob:
        return {};
    case engine::FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case engine::FieldType::DateTime: {
        const QDateTime moment = value.toDateTime();
        // Date and time are formatted separately and joined by one space. A searched date must
        // take this form to match.
        return shortDateText(moment.date()) + QLatin1Char(' ') + longTimeText(moment.time());
    }
    default:
        // Other types use the field's own text function when it has one, so the compared text
        // follows the field's formatting.
        return field.getText ? field.getText(value) : value.toString();
    }
}

bool searchTextMatches(engine::FieldType type, const QString& fieldText, const QString& searched,
                       const SearchRequest& request) {
    if (type == engine::FieldType::Blob)
        return false;
    // Logical fields are compared by meaning. A search for "yes" matches a held "True", because
    // both upper-case into the yes set. Search text outside YES, TRUE, NO and FALSE never matches.
    if (type == engine::FieldType::Boolean) {
        const QString wanted = Mayusculas(searched);
        const QString held = Mayusculas(fieldText);
        if (isYes(wanted))
            return isYes(held);
        if (isNo(wanted))
            return isNo(held);
        return false;
    }
    // The caller has already upper-cased searched unless the search is case sensitive, so only the
    // field text is converted here. Exact compares the whole texts; otherwise a substring is
    // enough.
    const QString held = request.caseSensitive ? fieldText : Mayusculas(fieldText);
    return request.exact ? held == searched : held.contains(searched);
}

QString searchNotFoundText(const SearchRequest& request, const QString& fieldLabel) {
    const QString where = request.field.isEmpty()
                              ? QStringLiteral("in any field")
                              : QStringLiteral("in field \"%1\"").arg(fieldLabel);
    // A search that does not start from the first record counts as "again" too, because it also
    // begins after the current record.
    const bool again = request.again || !request.fromStart;
    return textNotFoundMessage(request.text, where, again);
}

QString searchCaption(const QString& caption, const QString& pluralName) {
    return QStringLiteral("Searching ") + Minusculas(caption.isEmpty() ? pluralName : caption);
}

// --- The walk -----------------------------------------------------------------------------------

SearchWalk::SearchWalk(engine::DataSet& dataSet, const SearchRequest& request,
                       std::optional<QList<int>> order)
    : m_dataSet(dataSet)
    , m_request(request)
    , m_searched(request.caseSensitive ? request.text : Mayusculas(request.text)) {
    if (order) {
        m_order = *order;
    } else {
        // Without a given order, the rows are walked from 0 to recordCount-1.
        m_order.reserve(dataSet.recordCount());
        for (int row = 0; row < dataSet.recordCount(); ++row)
            m_order.append(row);
    }
    if (request.field.isEmpty()) {
        for (int i = 0; i < dataSet.fields().size(); ++i)
            m_fields.append(i);
    } else if (const int at = dataSet.fieldIndex(request.field); at >= 0) {
        m_fields.append(at);
    }
    m_startRow = dataSet.recNo();
    m_start = dataSet.bookmark();
    const bool fromNext = request.again || !request.fromStart;
    // The walk starts at the place after the current row. If the row is not in the order, indexOf
    // gives -1 and the walk starts at place 0. With order {4,2,9} on row 2, it starts at place 2
    // (row 9).
    m_place = fromNext ? static_cast<int>(m_order.indexOf(m_startRow)) + 1 : 0;
    if (m_request.text.isEmpty())
        m_place = total(); // nothing to look for
    // The hold lasts for the walk's lifetime and is released in finish.
    m_hold = dataSet.holdEvents(engine::HeldEvent::AfterScroll, engine::OnRelease::FireDue,
                                engine::HoldNotifications::Yes);
}

SearchWalk::~SearchWalk() {
    finish();
}

bool SearchWalk::currentMatches() const {
    for (const int index : m_fields) {
        const engine::Field& field = m_dataSet.fields().at(index);
        if (searchTextMatches(field.type, searchFieldText(m_dataSet, index), m_searched, m_request))
            return true;
    }
    return false;
}

bool SearchWalk::step() {
    // Returns false without moving once a match is found, the places are used up, or finish has
    // run.
    if (atEnd() || m_finished)
        return false;
    const int row = m_order.at(m_place);
    // Rows read again meanwhile (a refresh) may be fewer than when the walk began.
    if (row < 0 || row >= m_dataSet.recordCount()) {
        m_place = total();
        return false;
    }
    m_dataSet.moveTo(row);
    // A match stops the walk with the data set left on the matching row, and m_place stays on it.
    if (currentMatches()) {
        m_found = true;
        return false;
    }
    ++m_place;
    // True only while another place remains, so the caller's loop stops after the last row.
    return !atEnd();
}

void SearchWalk::run(const std::function<bool()>& between) {
    while (step()) {
        // between runs after each row that does not match. Returning false leaves the walk open
        // for finish or the destructor to close.
        if (between && !between())
            return;
    }
}

void SearchWalk::finish() {
    if (m_finished)
        return;
    m_finished = true;
    if (!m_found && m_dataSet.isOpen()) {
        // Goes back by bookmark when one was taken. A zero bookmark or a failed jump falls back to
        // the starting row number.
        if (m_start == 0 || !m_dataSet.gotoBookmark(m_start))
            m_dataSet.moveTo(m_startRow);
    }
    m_hold.release(engine::OnRelease::FireDue);
}

} // namespace tovik
