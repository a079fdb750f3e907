#pragma once

#include "options/font_record.h"
#include "options/options_record.h"

#include <QString>

// What the options dialog edits, as plain values: loaded from the options record when the
// dialog shows, saved into it on OK. The rules that need no screen live here: how a value is
// shown and read back, the minute counts, the fonts a font dialog may change, and which
// controls are enabled in which state.
namespace tovik {

struct FontValues {
    FontRecord grids;       // rFontGrids
    FontRecord windows;     // rFontForms, the general font of all windows
    FontRecord editing;     // rFontEdicion
    FontRecord information; // rFontInfo
    FontRecord memoEditing; // rFontEdicionMemo
    FontRecord gridHeaders; // rFontCabeceraGrids
    FontRecord reportNotes; // rFontMemoImp
    FontRecord reports;     // rFontImp

    bool operator==(const FontValues&) const = default;
};

struct ColourValues {
    quint32 highlightedText = 0;   // cTextoResaltado
    quint32 grids = 0;             // cGrids
    quint32 specialColumns = 0;    // cEspecialGrids
    quint32 focusedField = 0;      // cCamposConFoco
    quint32 informationFields = 0; // cControlesInfo

    bool operator==(const ColourValues&) const = default;
};

// The security page. Minute counts are kept as the text of their edits.
struct SecurityValues {
    bool askAtStart = false;      // fClaveGeneral
    bool askOnRestore = false;    // fClaveRestaurar
    bool askForOptions = false;   // fClaveOpciones
    bool askForSecurity = false;  // fClaveSeguridad
    bool askForNavigator = false; // fClavePasswords
    QString navigatorMinutes;     // iMinutosClavePasswords
    bool askForFields = false;    // fClaveCampos
    QString fieldsMinutes;        // iMinutosClaveCampos
    bool idleLock = false;        // idleLockMinutes other than 0
    QString idleLockMinutes;

    bool operator==(const SecurityValues&) const = default;
};

struct OptionsDialogValues {
    // General.
    bool mainToolbar = false;      // fBotonera
    int toolbarPosition = 0;       // iPosBotonera - 1: top, bottom, left, right
    bool buttonNames = false;      // fNombresBotones
    bool openModulesBar = false;   // fBarraModulosAbiertos
    bool statusBar = false;        // fBarraEstado
    bool navigatorAtStart = false; // fPresentarNavegadorInicio
    int skin = 0;                  // iSkin
    bool hints = false;            // fShowHint
    bool allowTray = false;        // fBarraTareas
    bool startInTray = false;      // fIconizarInicio
    int startWindow = 0;           // iVentanaIni

    // Windows.
    bool rememberPositions = false;  // fPosicionVentanas
    bool rememberParameters = false; // fParamVentanas
    bool boldGrids = false;          // fGridsBold
    bool wrapToolbars = false;       // fWrapToolBars
    bool titlePanel = false;         // fPanelTitulo
    bool infoTabNames = false;       // fVerTabsInfo
    bool maximiseMemos = false;      // fMaximizarMemos
    bool switchInfoPage = false;     // fCambiarVentanaInfo
    bool showRecordToDelete = false; // fVerRegBorrar
    bool confirmDeletion = false;    // fConfirmarBorrar
    int lookupEditing = 0;           // iEdicionLookup - 1
    int lookupFilter = 0;            // iFiltroLookup
    bool reportHeader = false;       // fTextoUsrCabInformes
    QString reportHeaderText;        // sTextoUsrCabInformes
    bool reportFooter = false;       // fTextoUsrPieInformes
    QString reportFooterText;        // sTextoUsrPieInformes

    // Appearance.
    FontValues fonts;
    ColourValues colours;

    // Folders and start-up.
    QString backupFolder;        // sDirBackup
    int startMode = 0;           // iInicioProg
    bool backupReminder = false; // fAvisarBackup
    int backupDays = 10;         // iDiasBackup

    SecurityValues security;

    bool operator==(const OptionsDialogValues&) const = default;
};

inline constexpr int kReportTextMaxChars = 50;
inline constexpr int kBackupFolderMaxChars = 255;
inline constexpr int kMinBackupDays = 1;
inline constexpr int kMaxBackupDays = 99;
inline constexpr int kMaxMinutes = 99;
inline constexpr int kDefaultMinutes = 10;

OptionsDialogValues loadOptionsValues(const OptionsRecord& record);
// Writes every value into the record; fields the dialog does not show are left as they are.
void saveOptionsValues(const OptionsDialogValues& values, OptionsRecord& record);

// A stored minute count as its edit shows it: 1 to 99 as it is, anything else "10".
QString minutesText(int stored);
// What a minute edit stores: the number typed; 10 when empty or not a number, 1 for 0. The
// edits take two digits, so a larger number (which only a script can give) is kept at 99.
quint8 parseMinutes(const QString& typed);

// The security switches that need a password are turned off, as removing the password does;
// the security page's own switch, the minute counts and the lock after inactivity stay.
void clearPasswordSwitches(SecurityValues& security);
// The answer to "Security while the program is running" after a first password is chosen.
void setRuntimeSecurity(SecurityValues& security, bool othersCanUseTheComputer);

// The general window font's name and character set given to the other screen fonts; their
// sizes, colours and styles stay.
void spreadWindowFont(FontValues& fonts);

// The fonts a font dialog offers: all effects, none (no underline or strike-out), or the report
// font's (no effects and 8 to 10 points).
enum class FontChoiceKind { Full, NoEffects, Report };
// The font an edit takes after the font dialog returned `chosen` for `current`. The dialog
// chooses no colour and no character set: those stay.
FontRecord chosenFont(const FontRecord& current, const FontRecord& chosen, FontChoiceKind kind);

// Both deletion verifications off: the record under the cursor goes at the Delete key.
inline bool deletionUnverified(const OptionsDialogValues& values) {
    return !values.showRecordToDelete && !values.confirmDeletion;
}

// Where the dialog is, for the controls that depend on the page shown.
struct OptionsDialogView {
    bool appearancePage = false;
    bool fontsShown = false;   // the appearance page with its fonts page
    bool coloursShown = false; // the appearance page with its colours page
    bool foldersPage = false;
    bool securityPage = false;
    bool passwordExists = false; // a program password is set, or about to be on OK
};

struct OptionsDialogEnabled {
    bool buttonNames = false;
    bool startInTray = false;
    bool reportHeaderText = false;
    bool reportFooterText = false;
    bool backupDays = false;
    bool resetAppearance = false;
    bool resetFonts = false;
    bool spreadWindowFont = false;
    bool resetColours = false;
    bool highlightedTextColour = false;
    bool browseBackupFolder = false;
    bool passwordGroup = false;
    bool navigatorMinutes = false;
    bool fieldsMinutes = false;
    bool idleLockMinutes = false;
    bool passwordButton = false;
    bool removePasswordButton = false;
    QString passwordButtonText;

    bool operator==(const OptionsDialogEnabled&) const = default;
};

OptionsDialogEnabled enabledControls(const OptionsDialogValues& values,
                                     const OptionsDialogView& view);

} // namespace tovik
