/*
 * Screen-free rules for the record editor, all keyed on EditorMode. The caption, control look and
 * enabled controls follow from the mode, with the page and a stored picture added for the picture
 * buttons. OK, the save check and the close question decide when a record may be saved or changes
 * must be confirmed. recordValuesChanged compares the values from when editing began with the
 * current ones.
 */
#include "records/record_editor_rules.h"

#include "data/catalogue.h"

namespace tovik {

std::optional<EditorMode> editorMode(int mode) {
    // Only 0-3 map to a mode, so the cast below never yields a value outside the enum.
    if (mode < 0 || mode > 3)
        return std::nullopt;
    return static_cast<EditorMode>(mode);
}

QString editorCaption(EditorMode mode, bool copy, int functionNumber) {
    const QString singular = functionName(functionNumber, false).toLower();
    switch (mode) {
    case EditorMode::View:
        // View uses the plural name; the other modes use the singular.
        return QStringLiteral("View ") + functionName(functionNumber, true).toLower();
    case EditorMode::Edit:
        return QStringLiteral("Edit ") + singular;
    case EditorMode::Add:
        return (copy ? QStringLiteral("Copy ") : QStringLiteral("Add ")) + singular;
    case EditorMode::Delete:
        return QStringLiteral("Delete ") + singular;
    }
    // Reached only for values outside the enum.
    return {};
}

EditorLook editorLook(EditorMode mode) {
    switch (mode) {
    case EditorMode::Edit:
    case EditorMode::Add:
        return EditorLook::Editable;
    case EditorMode::Delete:
        return EditorLook::Deleting;
    case EditorMode::View:
        break;
    }
    return EditorLook::ReadOnly;
}

bool editsRecord(EditorMode mode) {
    return mode == EditorMode::Edit || mode == EditorMode::Add;
}

EditorControls editorControls(EditorMode mode, EditorPage page, bool hasImage) {
    EditorControls controls;
    // The navigator is usable only while viewing.
    controls.navigation = mode == EditorMode::View;
    controls.pageControls = editsRecord(mode);
    const bool imagePage = page == EditorPage::Image;
    controls.browseImage = controls.pageControls && imagePage;
    // Clearing needs both the picture page in Edit or Add and a stored picture. In View on that
    // page with a picture, only export (and navigation) is enabled.
    controls.clearImage = controls.browseImage && hasImage;
    // Saving the stored picture to a file changes nothing in the record.
    controls.exportImage = imagePage && hasImage;
    return controls;
}

bool okButtonEnabled(EditorMode mode, const QString& name) {
    // Uses the untrimmed name, so a name of blanks enables OK and is then refused by
    // recordProblem.
    return editsRecord(mode) && !name.isEmpty();
}

std::optional<QString> recordProblem(const QString& name) {
    if (name.trimmed().isEmpty())
        return kEmptyFieldWarning;
    return std::nullopt;
}

bool closingNeedsQuestion(EditorMode mode, bool recordChanged, bool okEnabled) {
    if (!editsRecord(mode))
        return false;
    return recordChanged || okEnabled;
}

namespace {

bool blank(const QVariant& value) {
    // Null, an empty byte array and an empty string count as blank; other types, such as a zero
    // number, never count as blank.
    if (value.isNull())
        return true;
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray().isEmpty();
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

} // namespace

bool recordValuesChanged(const QVariantList& before, const QVariantList& now) {
    // A different number of values always counts as a change.
    if (before.size() != now.size())
        return true;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QVariant& a = before.at(i);
        const QVariant& b = now.at(i);
        // A null before and an empty text now compare as unchanged.
        if (blank(a) && blank(b))
            continue;
        if (blank(a) != blank(b) || a != b)
            return true;
    }
    return false;
}

} // namespace tovik
