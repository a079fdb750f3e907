#include "records/record_search.h"

namespace tovik {

RecordSearch::RecordSearch() = default;
RecordSearch::~RecordSearch() = default;

bool RecordSearch::findText(tFormMdi&, bool) {
    return false;
}

qint64 RecordSearch::locate(tFormMdi&) {
    return -1;
}

} // namespace tovik
