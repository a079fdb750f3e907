#pragma once

#include "util/result.h"

#include <QString>
#include <optional>

namespace tovik {

namespace engine {
class DataSet;
}

// What the group and country editors do to their data set, apart from showing it.
enum class LookupEditMode : int { Edit = 1, New = 2, Delete = 3 };

std::optional<LookupEditMode> lookupEditMode(int mode);

// "Edit Group", "New Group", "Copy Group" (while the data set copies the current row into the new
// one), "Delete Group": the verb and the function's singular name.
QString lookupEditorCaption(LookupEditMode mode, bool copying, int function);

// A name made only of spaces is no name.
bool lookupNameAccepted(const QString& name);
// The name as stored: without surrounding spaces, a line break turned into a space.
QString storedName(const QString& typed);

// Edit: the current row goes into edit state. New: a row is inserted (a copy of the current one
// while the data set copies), a group gets the function number of its data set, and a name given
// goes into it.
Result<void> beginLookupEdit(engine::DataSet& table, LookupEditMode mode, int function,
                             const QString& name);

// Puts the typed values into the row and posts it; on failure the row keeps its state and the
// values, so that the editor can stay open. Notes only for a table that has them.
Result<void> postLookupRecord(engine::DataSet& table, const QString& name,
                              const std::optional<QString>& notes);

// The sentence that goes with a failure to post: a duplicate names the name refused.
QString postFailureSentence(const Failure& failure, int function, const QString& name);

// The common delete confirmation (when the options ask for it) with the record's name, then the
// deletion. False when the user answered No.
Result<bool> deleteLookupRecord(engine::DataSet& table, const QString& name);

} // namespace tovik
