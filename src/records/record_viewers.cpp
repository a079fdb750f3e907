#include "records/record_viewers.h"

namespace tovik {

RecordViewers::RecordViewers() = default;
RecordViewers::~RecordViewers() = default;

void RecordViewers::open(const MemoBinding&) {}

void RecordViewers::open(tFormMdi&) {}

} // namespace tovik
