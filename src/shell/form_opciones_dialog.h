#pragma once

#include "options/options_dialog_values.h"
#include "options/options_record.h"
#include "shell/control_helpers.h"
#include "shell/form_base.h"
#include "shell/form_opciones.h"
#include "shell/options_dialog_save.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

// The options dialog: the program's settings on six pages, edited in the options record and
// written on OK. Cancel puts the record back as it was when the dialog showed, and undoes the
// skin it previewed; a change of the program password chosen here happens only on OK.
namespace tovik {

class TFormOpciones : public QDialog, public tFormBase {
    Q_OBJECT
public:
    explicit TFormOpciones(TFormModuloDatos& dataModule, QWidget* parent = nullptr);
    ~TFormOpciones() override;

    // The font dialog: the dialog's owner, the font to start with, and whether it offers the
    // effects (underline, strike-out). The chosen font, or nothing when cancelled.
    using FontChooser =
        std::function<std::optional<QFont>(QWidget* parent, const QFont& initial, bool effects)>;
    // The colour dialog: the chosen colour, or nothing when cancelled.
    using ColourChooser =
        std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)>;
    // Tests put their own in place.
    FontChooser chooseFont;
    ColourChooser chooseColour;
    FolderChooser chooseBackupFolder;

    // Keeps a copy of the options record, selects the pages shown last in this run, loads the
    // controls, then goes to `page` (when given) as a user would, so that the security page asks
    // for the password when it must.
    void present(std::optional<OptionsPage> page = std::nullopt);

    OptionsPage currentPage() const;
    const OptionsDialogOutcome& outcome() const { return m_outcome; }
    // What the controls hold now.
    OptionsDialogValues shownValues() const;

    // The base gives every edit the editing font; the font edits keep showing their own.
    void Aplicar_Apariencia() override;

protected:
    void done(int result) override;
    void firstShow() override;

private:
    struct FontEdit {
        QLineEdit* edit = nullptr;
        FontRecord FontValues::*font = nullptr;
        FontChoiceKind kind = FontChoiceKind::Full;
    };
    struct ColourEdit {
        QLineEdit* edit = nullptr;
        quint32 ColourValues::*colour = nullptr;
    };

    QWidget* buildGeneralPage();
    QWidget* buildWindowsPage();
    QWidget* buildAllWindowsPage();
    QWidget* buildReferencedFieldsPage();
    QWidget* buildReportsPage();
    QWidget* buildAppearancePage();
    QWidget* buildFontsPage();
    QWidget* buildColoursPage();
    QWidget* buildFoldersPage();
    QWidget* buildStartupPage();
    QWidget* buildSecurityPage();
    QLineEdit* addFontEdit(QWidget* parent, const QString& name, FontRecord FontValues::*font,
                           FontChoiceKind kind);
    QLineEdit* addColourEdit(QWidget* parent, const QString& name, quint32 ColourValues::*colour);
    void connectControls();

    void showValues(const OptionsDialogValues& values);
    void showSecurity(const SecurityValues& security);
    void showFonts();
    void showColours();
    SecurityValues shownSecurity() const;
    OptionsDialogView view() const;
    void updateEnabled();

    void pageChanged(int index);
    void settleOnPage(int index);
    bool askWithPageCovered(int index);
    void rememberPages() const;
    void previewSkin(int index);
    void restoreOnCancel();

    void chooseFontFor(const FontEdit& target);
    void chooseColourFor(const ColourEdit& target);
    void warnWhenDeletionUnverified();

public Q_SLOTS:
    void BtnAceptarClick();
    void BtnDefectoClick();
    void BtnInicializarAparienciaClick();
    void BtnInicializarFuentesClick();
    void BtnInicializarColoresClick();
    void BtnPropagarFontFormsClick();
    void BtnBuscarDirBackupClick();
    void BtnPasswordClick();
    void BtnEliminarPasswordClick();

private:
    void resetAppearance(int part, const QString& text);
    void passwordChangeFailed();

    TFormModuloDatos& m_dataModule;
    OptionsRecord m_snapshot;
    PendingPasswordChange m_pending;
    OptionsDialogOutcome m_outcome;
    FontValues m_fonts;
    ColourValues m_colours;
    int m_skinShown = 0;
    int m_skinAtOpening = 0;
    int m_previousPage = 0;
    bool m_securityPromptAtOpening = false;
    bool m_securityUnlocked = false;
    bool m_changingPage = false;

    QTabWidget* m_pages = nullptr;
    QTabWidget* m_windowsPages = nullptr;
    QTabWidget* m_appearancePages = nullptr;

    // General.
    QCheckBox* m_mainToolbar = nullptr;
    QComboBox* m_toolbarPosition = nullptr;
    QCheckBox* m_buttonNames = nullptr;
    QCheckBox* m_openModulesBar = nullptr;
    QCheckBox* m_statusBar = nullptr;
    QCheckBox* m_navigatorAtStart = nullptr;
    QComboBox* m_skins = nullptr;
    QCheckBox* m_hints = nullptr;
    QCheckBox* m_allowTray = nullptr;
    QCheckBox* m_startInTray = nullptr;
    QButtonGroup* m_startWindow = nullptr;

    // Windows.
    QCheckBox* m_rememberPositions = nullptr;
    QCheckBox* m_rememberParameters = nullptr;
    QCheckBox* m_boldGrids = nullptr;
    QCheckBox* m_wrapToolbars = nullptr;
    QCheckBox* m_titlePanel = nullptr;
    QCheckBox* m_infoTabNames = nullptr;
    QCheckBox* m_maximiseMemos = nullptr;
    QCheckBox* m_switchInfoPage = nullptr;
    QCheckBox* m_showRecordToDelete = nullptr;
    QCheckBox* m_confirmDeletion = nullptr;
    QButtonGroup* m_lookupEditing = nullptr;
    QButtonGroup* m_lookupFilter = nullptr;
    QCheckBox* m_reportHeader = nullptr;
    QLineEdit* m_reportHeaderText = nullptr;
    QCheckBox* m_reportFooter = nullptr;
    QLineEdit* m_reportFooterText = nullptr;

    // Appearance.
    QList<FontEdit> m_fontEdits;
    QList<ColourEdit> m_colourEdits;
    QPushButton* m_resetAppearance = nullptr;
    QPushButton* m_resetFonts = nullptr;
    QPushButton* m_spreadWindowFont = nullptr;
    QPushButton* m_resetColours = nullptr;
    QLineEdit* m_highlightedTextColour = nullptr;

    // Folders and start-up.
    QLineEdit* m_backupFolder = nullptr;
    QToolButton* m_browseBackupFolder = nullptr;
    QLineEdit* m_dataFolder = nullptr;
    QButtonGroup* m_startMode = nullptr;
    QCheckBox* m_backupReminder = nullptr;
    QSpinBox* m_backupDays = nullptr;

    // Security.
    QGroupBox* m_passwordGroup = nullptr;
    QCheckBox* m_askAtStart = nullptr;
    QCheckBox* m_askOnRestore = nullptr;
    QCheckBox* m_askForOptions = nullptr;
    QCheckBox* m_askForSecurity = nullptr;
    QCheckBox* m_askForNavigator = nullptr;
    QLineEdit* m_navigatorMinutes = nullptr;
    QList<QLabel*> m_navigatorMinutesLabels;
    QCheckBox* m_askForFields = nullptr;
    QLineEdit* m_fieldsMinutes = nullptr;
    QList<QLabel*> m_fieldsMinutesLabels;
    QCheckBox* m_idleLock = nullptr;
    QLineEdit* m_idleLockMinutes = nullptr;
    QLabel* m_idleLockLabel = nullptr;
    QLabel* m_passwordState = nullptr;
    QPushButton* m_password = nullptr;
    QPushButton* m_removePassword = nullptr;

    QPushButton* m_defaults = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace tovik
