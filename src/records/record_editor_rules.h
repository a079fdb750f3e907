#pragma once

#include <QString>
#include <QVariantList>
#include <optional>

// The record editor's rules that need no screen: its caption per mode, which controls can be
// used per mode and page, when OK is enabled, what a record needs before it is saved and when
// closing must ask before dropping changes.
namespace tovik {

enum class EditorMode { View = 0, Edit = 1, Add = 2, Delete = 3 };

// The mode for a mode number; nothing for a number outside 0-3.
std::optional<EditorMode> editorMode(int mode);

// "View protected sites", "Edit protected site", "Add protected site", "Copy protected site",
// "Delete protected site": the verb and the function's name in small letters (plural for View).
QString editorCaption(EditorMode mode, bool copy, int functionNumber);

// The look of the record's controls; the number is the appearance type of Color_Tipo.
enum class EditorLook { ReadOnly = 0, Editable = 1, Deleting = 2 };
EditorLook editorLook(EditorMode mode);

bool editsRecord(EditorMode mode); // Edit and Add

// The pages of the editor, in their order.
enum class EditorPage { Data = 0, Notes = 1, Document = 2, Image = 3 };

// Which controls can be used in a mode, on a page, with or without a stored picture.
struct EditorControls {
    bool navigation = false;   // the toolbar and its record navigator
    bool pageControls = false; // the editing controls of the pages
    bool browseImage = false;
    bool clearImage = false;
    bool exportImage = false;
};
EditorControls editorControls(EditorMode mode, EditorPage page, bool hasImage);

// OK is enabled in Edit and Add while the name is not empty; a name of blanks is refused when
// saving.
bool okButtonEnabled(EditorMode mode, const QString& name);

// The warning that stops a save (a name empty or of blanks), or nothing when the record may be
// saved.
std::optional<QString> recordProblem(const QString& name);
inline const QString kEmptyFieldWarning = QStringLiteral("This field can not be empty");

// Closing without OK asks first when the record changed, or when OK is enabled in Edit or Add.
bool closingNeedsQuestion(EditorMode mode, bool recordChanged, bool okEnabled);

// Whether the values of a record differ from those it had when editing began. Blank texts and
// nulls count as the same value.
bool recordValuesChanged(const QVariantList& before, const QVariantList& now);

} // namespace tovik
