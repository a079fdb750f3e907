#pragma once

#include "engine/data_set.h"

#include <QList>
#include <QString>
#include <optional>

// The rules of the text search over a module's records: which fields are offered, what a field's
// text is, when it matches, and the walk from record to record. The search dialog shows and asks;
// everything it decides is here, so that it can be driven without a screen.
namespace tovik {

// A field the search offers: its name and the label shown for it.
struct SearchField {
    QString name;
    QString label;
};

// The data set's fields in field order, without the keys, the pictures and the sample mark, and
// without the group key of the main records and the country key of the contacts.
QList<SearchField> searchableFields(const engine::DataSet& dataSet);

// The name of a field's type as the dialog shows it ("String", "Memo" ...).
QString searchFieldTypeName(engine::FieldType type);

// The text of a field of the data set's current record, as the search compares it: the site list
// in its masked, visible form (passwords and users never in clear), logical values "True" or
// "False", dates in the program's short date and time formats, blobs nothing.
QString searchFieldText(const engine::DataSet& dataSet, int fieldIndex);

// What the user asks for.
struct SearchRequest {
    QString text;
    QString field; // empty: every field ("In all fields")
    bool exact = false;
    bool caseSensitive = false;
    bool fromStart = true;
    bool again = false; // repeat: always from the record after the current one
};

// Whether a field's text matches the text searched. fieldText is the field's text as it is;
// searched is the search text already converted as the request says (capitals unless case
// sensitive). Blobs never match; a logical field matches "Yes"/"True" or "No"/"False" in any case
// and nothing else.
bool searchTextMatches(engine::FieldType type, const QString& fieldText, const QString& searched,
                       const SearchRequest& request);

// The warning when nothing was found: "has not been found" for a first search from the first
// record, "... found again" otherwise; "in any field" or "in field "label"".
QString searchNotFoundText(const SearchRequest& request, const QString& fieldLabel);

// The caption of the search dialog: "Searching " and the caption given, or else the function's
// plural name, in small letters.
QString searchCaption(const QString& caption, const QString& pluralName);

// One search over a data set, record by record. The walk goes through the rows in the order given
// (the rows a grid shows, in its order) or, without one, in the data set's order. While it runs,
// the data set's after-scroll handling and its current-record notifications are held back; when
// it ends they are given once when the current record moved. Nothing found (or cancelled) puts the
// data set back on the record it was on.
class SearchWalk {
public:
    SearchWalk(engine::DataSet& dataSet, const SearchRequest& request,
               std::optional<QList<int>> order = std::nullopt);
    ~SearchWalk();
    SearchWalk(const SearchWalk&) = delete;
    SearchWalk& operator=(const SearchWalk&) = delete;

    // The place of the next record to test and the number of places: a progress bar runs from
    // the first to the second.
    int position() const { return m_place; }
    int total() const { return static_cast<int>(m_order.size()); }
    bool atEnd() const { return m_found || m_place >= total(); }
    bool found() const { return m_found; }

    // Tests the record at the current place and moves on when it does not match. True while there
    // is more to test.
    bool step();
    // Runs to the end or to a match, calling between() after every record; between() returns
    // false to cancel.
    void run(const std::function<bool()>& between = {});
    // Ends the walk: back to the starting record unless something was found, the held events
    // given. Later calls do nothing; the destructor calls it.
    void finish();

private:
    bool currentMatches() const;

    engine::DataSet& m_dataSet;
    SearchRequest m_request;
    QString m_searched;
    QList<int> m_fields; // the field indexes tested, in order
    QList<int> m_order;  // data set rows, in the order walked
    int m_place = 0;
    bool m_found = false;
    bool m_finished = false;
    engine::Bookmark m_start = 0;
    int m_startRow = -1;
    engine::EventHold m_hold;
};

} // namespace tovik
