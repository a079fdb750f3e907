/*
 * Default current position, shown count and navigation for views that show every data set row in
 * its own order: each reads or moves the data set directly, and with no set or a closed one
 * answers -1, 0 or nothing.
 */
#include "grids/grid_view_base.h"

#include "engine/data_set.h"

#include <algorithm>

namespace tovik::grids {

namespace {
// How many records one page step moves.
constexpr int kPageRows = 10;
}

int GridViewBase::currentPosition() const {
    const engine::DataSet* set = dataSet();
    return set && set->isOpen() ? set->recNo() : -1;
}

int GridViewBase::shownRecordCount() const {
    const engine::DataSet* set = dataSet();
    return set && set->isOpen() ? set->recordCount() : 0;
}

void GridViewBase::navigate(NavigateStep step) {
    engine::DataSet* set = dataSet();
    if (!set || !set->isOpen() || set->isEmpty())
        return;
    const int last = set->recordCount() - 1;
    // A record number below zero counts as the first row, so page steps start from 0.
    const int now = std::max(0, set->recNo());
    switch (step) {
    case NavigateStep::First:
        set->first();
        return;
    case NavigateStep::Last:
        set->last();
        return;
    case NavigateStep::Prior:
        set->prior();
        return;
    case NavigateStep::Next:
        set->next();
        return;
    case NavigateStep::PriorPage:
        set->moveTo(std::max(0, now - kPageRows));
        return;
    case NavigateStep::NextPage:
        // Clamped to the last row: with 25 records and record 20 current, NextPage goes to 24, not
        // 30.
        set->moveTo(std::min(last, now + kPageRows));
        return;
    }
}

} // namespace tovik::grids
