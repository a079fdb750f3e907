/*
 * Holds the data-set steps the look-up editors share, free of any widget. The editor maps its mode
 * number with lookupEditMode, titles itself with lookupEditorCaption, starts the row with
 * beginLookupEdit and checks the name with lookupNameAccepted. It then either posts through
 * postLookupRecord, wording a failure with postFailureSentence, or removes the row through
 * deleteLookupRecord. storedName cleans a typed name both for storing and for the failure
 * messages.
 */
#include "records/form_editar_grupo_logic.h"

#include "data/catalogue.h"
#include "engine/data_set.h"
#include "engine/engine_codes.h"
#include "options/options_store.h"
#include "util/record_questions.h"

namespace tovik {

namespace {

const QString kNameField = QStringLiteral("sNombre");
const QString kNotesField = QStringLiteral("mNotas");
const QString kFunctionField = QStringLiteral("pFuncion");

QString singular(int function) {
    return functionName(function, false).trimmed();
}

} // namespace

// A line break pasted into the name would split it in every list: it becomes a space.
QString storedName(const QString& typed) {
    QString name = typed;
    // Windows line endings go first, so "a\r\nb" gives "a b" and not two spaces.
    name.replace(QLatin1String("\r\n"), QLatin1String(" "));
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Trimmed last, so a break at either end leaves no space behind.
    return name.trimmed();
}

// Any number but 1, 2 or 3 gives none, and Editar returns false for it.
std::optional<LookupEditMode> lookupEditMode(int mode) {
    switch (mode) {
    case 1:
        return LookupEditMode::Edit;
    case 2:
        return LookupEditMode::New;
    case 3:
        return LookupEditMode::Delete;
    default:
        return std::nullopt;
    }
}

QString lookupEditorCaption(LookupEditMode mode, bool copying, int function) {
    switch (mode) {
    case LookupEditMode::Edit:
        return QStringLiteral("Edit ") + singular(function);
    case LookupEditMode::New:
        return (copying ? QStringLiteral("Copy ") : QStringLiteral("New ")) + singular(function);
    case LookupEditMode::Delete:
        return QStringLiteral("Delete ") + singular(function);
    }
    // Reached only for a value outside the enumerators.
    return {};
}

bool lookupNameAccepted(const QString& name) {
    return !name.trimmed().isEmpty();
}

Result<void> beginLookupEdit(engine::DataSet& table, LookupEditMode mode, int function,
                             const QString& name) {
    if (mode == LookupEditMode::Edit)
        return table.edit();
    // Delete begins nothing; the row is removed later by deleteLookupRecord.
    if (mode != LookupEditMode::New)
        return {};
    if (auto inserted = table.insert(); !inserted)
        return inserted;
    // Only a table with a pFuncion column is given the function number.
    if (table.hasField(kFunctionField)) {
        if (auto set = table.setValue(kFunctionField, function); !set)
            return set;
    }
    // An empty name leaves the name the insert gave the row, which while copying is the copied
    // row's.
    if (!name.isEmpty())
        return table.setValue(kNameField, name);
    return {};
}

Result<void> postLookupRecord(engine::DataSet& table, const QString& name,
                              const std::optional<QString>& notes) {
    if (auto set = table.setValue(kNameField, storedName(name)); !set)
        return set;
    if (notes && table.hasField(kNotesField)) {
        // Empty notes are stored as a null value, not as an empty string.
        const QVariant value = notes->isEmpty() ? QVariant() : QVariant(*notes);
        if (auto set = table.setValue(kNotesField, value); !set)
            return set;
    }
    return table.post();
}

QString postFailureSentence(const Failure& failure, int function, const QString& name) {
    const QString what = singular(function).toLower();
    // Only a key violation gets its own wording, naming the refused name as stored.
    if (failure.code == engine::kKeyViolation)
        return QStringLiteral("There is already a %1 named \"%2\"; choose another name.")
            .arg(what, storedName(name));
    return QStringLiteral("The %1 \"%2\" could not be saved.").arg(what, storedName(name));
}

Result<bool> deleteLookupRecord(engine::DataSet& table, const QString& name) {
    // A No at the confirmation returns false with no failure and the row untouched.
    if (optionsRecord().get(opt::fConfirmarBorrar) && !Confirmar_Borrar_Registro(name))
        return false;
    if (auto removed = table.remove(); !removed)
        return removed.failure();
    return true;
}

} // namespace tovik
