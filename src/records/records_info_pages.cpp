/*
 * Chooses the information pane's page, either on an explicit request, with clamping and
 * wrap-around, or automatically toward a content page that is marked as holding something.
 */
#include "records/records_info_pages.h"

namespace tovik {

namespace {

constexpr InfoPage kContentPages[] = {InfoNotes, InfoDocument, InfoSpreadsheet, InfoImage};

bool isContentPage(int page) {
    for (const InfoPage content : kContentPages) {
        if (content == page)
            return true;
    }
    return false;
}

} // namespace

int requestedInfoPage(int active, int requested) {
    if (requested < 0)
        return active < 0 || active >= InfoPageCount - 1 ? 0 : active + 1;
    return requested >= InfoPageCount ? InfoPageCount - 1 : requested;
}

int automaticInfoPage(int active, const InfoPageMarks& marks) {
    // A non-content page, or a content page that is itself marked, is never changed.
    if (!isContentPage(active) || marks[active])
        return active;
    for (const InfoPage content : kContentPages) {
        if (marks[content])
            return content;
    }
    return active;
}

} // namespace tovik
