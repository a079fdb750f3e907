/*
 * Moves the options record to and from the flat values the options dialog edits, and holds the
 * dialog's rules that need no screen. loadOptionsValues reads each field, turning stored numbers
 * into list indexes and minute counts into edit text. saveOptionsValues writes them back with the
 * reverse mapping, cutting texts to their limits and clamping numbers. The font, colour and
 * security helpers do the same for their groups. The remaining functions act on the values alone:
 * minute parsing, password switches, spreading and choosing fonts, and which controls are enabled
 * for the values and the page shown.
 */
#include "options/options_dialog_values.h"

#include <algorithm>

namespace tovik {

namespace {

// These are the item counts of the dialog's lists; a stored value outside a list falls back to
// item 0.
constexpr int kToolbarPositions = 4;
constexpr int kStartWindows = 3;
constexpr int kStartModes = 3;
// chosenFont forces report fonts into this range.
constexpr int kMinReportFontSize = 8;
constexpr int kMaxReportFontSize = 10;

// An item index read from the record; a value outside the list shows the first item.
int itemIndex(int stored, int items) {
    // Example: itemIndex(3, 3) and itemIndex(-1, 4) both give 0, and itemIndex(2, 3) gives 2.
    return stored >= 0 && stored < items ? stored : 0;
}

FontValues loadFonts(const OptionsRecord& o) {
    using namespace opt;
    FontValues fonts;
    fonts.grids = o.get(rFontGrids);
    fonts.windows = o.get(rFontForms);
    fonts.editing = o.get(rFontEdicion);
    fonts.information = o.get(rFontInfo);
    fonts.memoEditing = o.get(rFontEdicionMemo);
    fonts.gridHeaders = o.get(rFontCabeceraGrids);
    fonts.reportNotes = o.get(rFontMemoImp);
    fonts.reports = o.get(rFontImp);
    return fonts;
}

// saveFonts writes the same eight fields that loadFonts reads, so a load followed by a save leaves
// the fonts unchanged.
void saveFonts(const FontValues& fonts, OptionsRecord& o) {
    using namespace opt;
    o.set(rFontGrids, fonts.grids);
    o.set(rFontForms, fonts.windows);
    o.set(rFontEdicion, fonts.editing);
    o.set(rFontInfo, fonts.information);
    o.set(rFontEdicionMemo, fonts.memoEditing);
    o.set(rFontCabeceraGrids, fonts.gridHeaders);
    o.set(rFontMemoImp, fonts.reportNotes);
    o.set(rFontImp, fonts.reports);
}

ColourValues loadColours(const OptionsRecord& o) {
    using namespace opt;
    ColourValues colours;
    colours.highlightedText = o.get(cTextoResaltado);
    colours.grids = o.get(cGrids);
    colours.specialColumns = o.get(cEspecialGrids);
    colours.focusedField = o.get(cCamposConFoco);
    colours.informationFields = o.get(cControlesInfo);
    return colours;
}

void saveColours(const ColourValues& colours, OptionsRecord& o) {
    using namespace opt;
    o.set(cTextoResaltado, colours.highlightedText);
    o.set(cGrids, colours.grids);
    o.set(cEspecialGrids, colours.specialColumns);
    o.set(cCamposConFoco, colours.focusedField);
    o.set(cControlesInfo, colours.informationFields);
}

SecurityValues loadSecurity(const OptionsRecord& o) {
    using namespace opt;
    SecurityValues security;
    security.askAtStart = o.get(fClaveGeneral);
    security.askOnRestore = o.get(fClaveRestaurar);
    security.askForOptions = o.get(fClaveOpciones);
    security.askForSecurity = o.get(fClaveSeguridad);
    security.askForNavigator = o.get(fClavePasswords);
    security.navigatorMinutes = minutesText(o.get(iMinutosClavePasswords));
    security.askForFields = o.get(fClaveCampos);
    security.fieldsMinutes = minutesText(o.get(iMinutosClaveCampos));
    const int idleMinutes = o.get(idleLockMinutes);
    // A stored 0 means no idle lock. The edit then shows "10", because minutesText maps 0 to the
    // default.
    security.idleLock = idleMinutes != 0;
    security.idleLockMinutes = minutesText(idleMinutes);
    return security;
}

void saveSecurity(const SecurityValues& security, OptionsRecord& o) {
    using namespace opt;
    o.set(fClaveGeneral, security.askAtStart);
    o.set(fClaveRestaurar, security.askOnRestore);
    o.set(fClaveOpciones, security.askForOptions);
    o.set(fClaveSeguridad, security.askForSecurity);
    o.set(fClavePasswords, security.askForNavigator);
    o.set(iMinutosClavePasswords, parseMinutes(security.navigatorMinutes));
    o.set(fClaveCampos, security.askForFields);
    o.set(iMinutosClaveCampos, parseMinutes(security.fieldsMinutes));
    // With the lock off, 0 is stored whatever the edit holds. With it on, parseMinutes never
    // returns 0, so a lock that is on stays on after a reload.
    o.set(idleLockMinutes, security.idleLock ? parseMinutes(security.idleLockMinutes) : quint8{0});
}

} // namespace

OptionsDialogValues loadOptionsValues(const OptionsRecord& o) {
    using namespace opt;
    OptionsDialogValues v;
    v.mainToolbar = o.get(fBotonera);
    // iPosBotonera is stored one-based, with a default of 1. Subtracting 1 gives the list index,
    // so a stored 0 or 5 shows as the first position.
    v.toolbarPosition = itemIndex(o.get(iPosBotonera) - 1, kToolbarPositions);
    v.buttonNames = o.get(fNombresBotones);
    v.openModulesBar = o.get(fBarraModulosAbiertos);
    v.statusBar = o.get(fBarraEstado);
    v.navigatorAtStart = o.get(fPresentarNavegadorInicio);
    v.skin = o.get(iSkin);
    v.hints = o.get(fShowHint);
    v.allowTray = o.get(fBarraTareas);
    v.startInTray = o.get(fIconizarInicio);
    // Unlike the toolbar position, iVentanaIni is stored zero-based and used as the index
    // directly.
    v.startWindow = itemIndex(o.get(iVentanaIni), kStartWindows);

    v.rememberPositions = o.get(fPosicionVentanas);
    v.rememberParameters = o.get(fParamVentanas);
    v.boldGrids = o.get(fGridsBold);
    v.wrapToolbars = o.get(fWrapToolBars);
    v.titlePanel = o.get(fPanelTitulo);
    v.infoTabNames = o.get(fVerTabsInfo);
    v.maximiseMemos = o.get(fMaximizarMemos);
    v.switchInfoPage = o.get(fCambiarVentanaInfo);
    v.showRecordToDelete = o.get(fVerRegBorrar);
    v.confirmDeletion = o.get(fConfirmarBorrar);
    // The dialog offers free typing (1) and choosing (2); the unoffered 0 shows as free typing.
    v.lookupEditing = o.get(iEdicionLookup) == 2 ? 1 : 0;
    // Only a stored 1 shows as 1; 0 and any other number show as 0.
    v.lookupFilter = o.get(iFiltroLookup) == 1 ? 1 : 0;
    v.reportHeader = o.get(fTextoUsrCabInformes);
    v.reportHeaderText = o.get(sTextoUsrCabInformes);
    v.reportFooter = o.get(fTextoUsrPieInformes);
    v.reportFooterText = o.get(sTextoUsrPieInformes);

    v.fonts = loadFonts(o);
    v.colours = loadColours(o);

    v.backupFolder = o.get(sDirBackup);
    v.startMode = itemIndex(o.get(iInicioProg), kStartModes);
    v.backupReminder = o.get(fAvisarBackup);
    // Stored days outside 1 to 99 are pulled into range, so a stored 0 shows as 1 and 200 shows as
    // 99.
    v.backupDays = std::clamp<int>(o.get(iDiasBackup), kMinBackupDays, kMaxBackupDays);

    v.security = loadSecurity(o);
    return v;
}

void saveOptionsValues(const OptionsDialogValues& v, OptionsRecord& o) {
    using namespace opt;
    o.set(fBotonera, v.mainToolbar);
    // The index is written back one-based, and an index outside 0 to 3 is stored as 1.
    o.set(iPosBotonera, static_cast<quint8>(itemIndex(v.toolbarPosition, kToolbarPositions) + 1));
    o.set(fNombresBotones, v.buttonNames);
    o.set(fBarraModulosAbiertos, v.openModulesBar);
    o.set(fBarraEstado, v.statusBar);
    o.set(fPresentarNavegadorInicio, v.navigatorAtStart);
    o.set(iSkin, v.skin);
    o.set(fShowHint, v.hints);
    o.set(fBarraTareas, v.allowTray);
    o.set(fIconizarInicio, v.startInTray);
    o.set(iVentanaIni, itemIndex(v.startWindow, kStartWindows));

    o.set(fPosicionVentanas, v.rememberPositions);
    o.set(fParamVentanas, v.rememberParameters);
    o.set(fGridsBold, v.boldGrids);
    o.set(fWrapToolBars, v.wrapToolbars);
    o.set(fPanelTitulo, v.titlePanel);
    o.set(fVerTabsInfo, v.infoTabNames);
    o.set(fMaximizarMemos, v.maximiseMemos);
    o.set(fCambiarVentanaInfo, v.switchInfoPage);
    o.set(fVerRegBorrar, v.showRecordToDelete);
    o.set(fConfirmarBorrar, v.confirmDeletion);
    // Index 1 stores 2 and any other index stores 1, so a stored 0 becomes 1 after a load and a
    // save.
    o.set(iEdicionLookup, v.lookupEditing == 1 ? 2 : 1);
    o.set(iFiltroLookup, v.lookupFilter == 1 ? 1 : 0);
    o.set(fTextoUsrCabInformes, v.reportHeader);
    // Texts are cut to kReportTextMaxChars characters, so a 60-character header keeps its first
    // 50.
    o.set(sTextoUsrCabInformes, QStringView(v.reportHeaderText).left(kReportTextMaxChars));
    o.set(fTextoUsrPieInformes, v.reportFooter);
    o.set(sTextoUsrPieInformes, QStringView(v.reportFooterText).left(kReportTextMaxChars));

    saveFonts(v.fonts, o);
    saveColours(v.colours, o);

    // The backup folder is cut to 255 characters, and the start mode is stored as its index, with
    // an out-of-range index stored as 0.
    o.set(sDirBackup, QStringView(v.backupFolder).left(kBackupFolderMaxChars));
    o.set(iInicioProg, static_cast<quint8>(itemIndex(v.startMode, kStartModes)));
    o.set(fAvisarBackup, v.backupReminder);
    // This clamp repeats the one on load, so days typed outside 1 to 99 are stored at the nearer
    // limit.
    o.set(iDiasBackup, std::clamp(v.backupDays, kMinBackupDays, kMaxBackupDays));

    saveSecurity(v.security, o);
}

QString minutesText(int stored) {
    // Example: 0 and 120 give "10", and 45 gives "45".
    return stored >= 1 && stored <= kMaxMinutes ? QString::number(stored)
                                                : QString::number(kDefaultMinutes);
}

quint8 parseMinutes(const QString& typed) {
    bool ok = false;
    // toInt fails on empty text, so "" gives 10. " 7 " is trimmed and gives 7, "-3" gives 10, and
    // "150" gives 99.
    const int minutes = typed.trimmed().toInt(&ok);
    if (!ok || minutes < 0)
        return kDefaultMinutes;
    if (minutes == 0)
        return 1;
    return static_cast<quint8>(std::min(minutes, kMaxMinutes));
}

void clearPasswordSwitches(SecurityValues& security) {
    security.askAtStart = false;
    security.askOnRestore = false;
    security.askForOptions = false;
    security.askForNavigator = false;
    security.askForFields = false;
}

void setRuntimeSecurity(SecurityValues& security, bool othersCanUseTheComputer) {
    // One answer sets four switches, askForSecurity among them. askAtStart and askForOptions keep
    // their values.
    security.askOnRestore = othersCanUseTheComputer;
    security.askForNavigator = othersCanUseTheComputer;
    security.askForFields = othersCanUseTheComputer;
    security.askForSecurity = othersCanUseTheComputer;
}

void spreadWindowFont(FontValues& fonts) {
    // The report fonts are left out of this list, so they keep their own names and character sets.
    // windows is the source and is not changed.
    for (FontRecord* font : {&fonts.grids, &fonts.editing, &fonts.information, &fonts.memoEditing,
                             &fonts.gridHeaders}) {
        font->name = fonts.windows.name;
        font->charset = fonts.windows.charset;
    }
}

FontRecord chosenFont(const FontRecord& current, const FontRecord& chosen, FontChoiceKind kind) {
    // In NoEffects and Report modes, underline and strike-out come from current, so the dialog's
    // effects are ignored while bold and italic follow chosen.
    constexpr quint8 effects = FontRecord::Underline | FontRecord::StrikeOut;
    FontRecord font = current;
    // The chosen name is cut to the 50 characters the font layout can hold.
    font.name = chosen.name.left(FontRecord::kMaxNameChars);
    // A chosen size of 0 or less keeps the current size.
    font.size = chosen.size > 0 ? chosen.size : current.size;
    if (kind == FontChoiceKind::Full)
        font.style = chosen.style;
    else
        font.style = static_cast<quint8>((chosen.style & ~effects) | (current.style & effects));
    if (kind == FontChoiceKind::Report)
        font.size = std::clamp(font.size, kMinReportFontSize, kMaxReportFontSize);
    return font;
}

OptionsDialogEnabled enabledControls(const OptionsDialogValues& values,
                                     const OptionsDialogView& view) {
    OptionsDialogEnabled e;
    // Controls tied to a switch follow the values passed in, so the result reflects the dialog
    // state at the moment of the call.
    e.buttonNames = values.mainToolbar;
    e.startInTray = values.allowTray;
    e.reportHeaderText = values.reportHeader;
    e.reportFooterText = values.reportFooter;
    e.backupDays = values.backupReminder;
    e.resetAppearance = view.appearancePage;
    e.resetFonts = view.fontsShown;
    e.spreadWindowFont = view.fontsShown;
    e.resetColours = view.coloursShown;
    e.highlightedTextColour = view.coloursShown;
    e.browseBackupFolder = view.foldersPage;
    // The password group needs an existing or pending password; the remove button also needs the
    // security page to be shown.
    e.passwordGroup = view.passwordExists;
    e.navigatorMinutes = values.security.askForNavigator;
    e.fieldsMinutes = values.security.askForFields;
    e.idleLockMinutes = values.security.idleLock;
    e.passwordButton = view.securityPage;
    e.removePasswordButton = view.passwordExists && view.securityPage;
    // The '&' marks the mnemonic letter in Qt button text, here the w of password.
    e.passwordButtonText = view.passwordExists ? QStringLiteral("Modify current pass&word")
                                               : QStringLiteral("Enter a new pass&word");
    return e;
}

} // namespace tovik
