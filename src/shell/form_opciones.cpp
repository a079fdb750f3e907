/*
 * Shows the program options in a modal dialog with six tabbed pages, copying values between the
 * shared options record and the controls. present() takes a snapshot of the record, fills the
 * controls and picks the page to open on; every check box, tab or button change then passes the
 * shown values through enabledControls to set which controls are enabled. Fonts and colours live
 * in member records rather than in controls, and a new or removed password waits in m_pending
 * until OK. OK writes the shown values to the record and saves them with any password change.
 * Every other way of closing puts the snapshot and the skin shown at opening back.
 * Mostrar_Opciones checks the options password, then runs present, exec and outcome in that order.
 */
#include "shell/form_opciones.h"

#include "data/password_offer.h"
#include "errors/error_reporter.h"
#include "options/display_metrics.h"
#include "options/options_defaults.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "shell/dialog_look.h"
#include "shell/form_opciones_dialog.h"
#include "shell/skins.h"
#include "util/help.h"
#include "util/message_dialogs.h"
#include "util/paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovik {

namespace {

// Caption shared by the three confirmations asked before fonts, colours or both are reset.
const QString kAppearanceCaption = QStringLiteral("Assign default appearance options");

// The pages shown when the dialog last closed in this run, shown again at the next opening.
struct RememberedPages {
    // Index of the outer tab at the last closing; it may be the Security page.
    int page = 0;
    int plainPage = 0; // the last page shown other than Security
    // Index of the inner tab last shown in the Windows page.
    int windowsPage = 0;
    // Index of the inner tab last shown in the Appearance page; 0 is fonts and 1 is colours, as
    // view() reads it.
    int appearancePage = 0;
};

// A function-local static, built on the first call and shared by every dialog instance, so the
// pages outlive each dialog but start at zero in each run.
RememberedPages& rememberedPages() {
    static RememberedPages pages;
    return pages;
}

// An id with no button leaves the group as it was, so an out-of-range stored value checks nothing
// new.
void check(QButtonGroup* group, int id) {
    if (QAbstractButton* button = group->button(id))
        button->setChecked(true);
}

// QButtonGroup gives -1 when no button is checked; that is clamped to 0, so a stored choice is
// never negative.
int checkedId(const QButtonGroup* group) {
    return std::max(0, group->checkedId());
}

// The unnamed flag says whether a full choice is wanted; this dialog ignores it. A cancelled
// dialog gives nullopt.
std::optional<QFont> fontDialog(QWidget* parent, const QFont& initial, bool) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("Font"));
    if (!ok)
        return std::nullopt;
    return chosen;
}

// QColorDialog returns an invalid colour on cancel, which becomes nullopt.
std::optional<QColor> colourDialog(QWidget* parent, const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, parent, QStringLiteral("Colour"));
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

// The theme icon is used when the desktop theme has one; otherwise the style's standard icon is
// the fallback.
QIcon optionsIcon(const QStyle* style) {
    return QIcon::fromTheme(QStringLiteral("preferences-system"),
                            style->standardIcon(QStyle::SP_FileDialogDetailedView));
}
} // namespace

// The three chooser callbacks default to the real dialogs and are members, so they can be
// replaced. The controls stay empty here: present() fills them.
TFormOpciones::TFormOpciones(TFormModuloDatos& dataModule, QWidget* parent)
    : QDialog(parent)
    , tFormBase(this)
    , chooseFont(fontDialog)
    , chooseColour(colourDialog)
    , chooseBackupFolder(chooseFolder)
    , m_dataModule(dataModule)
    , m_snapshot(optionsRecord())
    , m_pending(Hay_Password_Programa()) {
    setObjectName(QStringLiteral("FormOpciones"));
    setWindowTitle(QStringLiteral("Program options - %1").arg(Nombre_Programa()));
    setWindowIcon(optionsIcon(style()));
    setProperty(kHelpContextProperty, optionsHelpContext(OptionsPage::General));
    setModal(true);

    // Tab indexes are cast to and from OptionsPage throughout, so the tabs must be added in the
    // enum's order.
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_pages->addTab(buildGeneralPage(), QStringLiteral("General"));
    m_pages->addTab(buildWindowsPage(), QStringLiteral("Windows"));
    m_pages->addTab(buildAppearancePage(), QStringLiteral("Appearance"));
    m_pages->addTab(buildFoldersPage(), QStringLiteral("Folders"));
    m_pages->addTab(buildStartupPage(), QStringLiteral("Start-up"));
    m_pages->addTab(buildSecurityPage(), QStringLiteral("Security"));

    m_defaults =
        dialogButton(QStringLiteral("BtnDefecto"), QStringLiteral("Defa&ult values"), this);
    m_defaults->setToolTip(QStringLiteral("Default values for every option but the security ones"));
    m_accept = dialogButton(QStringLiteral("BtnAceptar"), QStringLiteral("OK"), this);
    m_cancel = dialogButton(QStringLiteral("BtnCancelar"), QStringLiteral("Cancel"), this);
    // Enter in any field presses OK.
    m_accept->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_defaults);
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->setSpacing(10);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    // Wiring needs every control that the build*Page calls created, so it comes last.
    connectControls();
}

TFormOpciones::~TFormOpciones() = default;

void TFormOpciones::connectControls() {
    // Outer tab changes go through pageChanged, which may refuse the Security page and move back.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
    // An inner tab change only re-evaluates enabled states: the reset buttons depend on whether
    // fonts or colours are shown.
    for (QTabWidget* inner : {m_windowsPages, m_appearancePages})
        connect(inner, &QTabWidget::currentChanged, this, [this] { updateEnabled(); });

    // Each of these boxes decides whether other controls are enabled.
    for (QCheckBox* box : {m_mainToolbar, m_allowTray, m_reportHeader, m_reportFooter,
                           m_backupReminder, m_askForNavigator, m_askForFields, m_idleLock})
        connect(box, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    // clicked, unlike toggled, is not emitted when showValues sets the boxes in code, so only a
    // person's click can bring the warning.
    for (QCheckBox* box : {m_showRecordToDelete, m_confirmDeletion})
        connect(box, &QCheckBox::clicked, this, [this] { warnWhenDeletionUnverified(); });
    // The options prompt and the security page's prompt exclude each other.
    connect(m_askForOptions, &QCheckBox::clicked, this, [this](bool checked) {
        // Unchecking one box leaves the other as it is. A check set in code emits no clicked
        // signal, so the two handlers do not call each other.
        if (checked)
            m_askForSecurity->setChecked(false);
    });
    connect(m_askForSecurity, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            m_askForOptions->setChecked(false);
    });
    // The chosen skin is applied at once as a preview; closing without OK puts back the skin shown
    // at opening.
    connect(m_skins, &QComboBox::currentIndexChanged, this,
            [this](int index) { previewSkin(index); });

    connect(m_resetAppearance, &QPushButton::clicked, this,
            &TFormOpciones::BtnInicializarAparienciaClick);
    connect(m_resetFonts, &QPushButton::clicked, this, &TFormOpciones::BtnInicializarFuentesClick);
    connect(m_resetColours, &QPushButton::clicked, this,
            &TFormOpciones::BtnInicializarColoresClick);
    connect(m_spreadWindowFont, &QPushButton::clicked, this,
            &TFormOpciones::BtnPropagarFontFormsClick);
    connect(m_password, &QPushButton::clicked, this, &TFormOpciones::BtnPasswordClick);
    connect(m_removePassword, &QPushButton::clicked, this,
            &TFormOpciones::BtnEliminarPasswordClick);
    connect(m_defaults, &QPushButton::clicked, this, &TFormOpciones::BtnDefectoClick);
    connect(m_accept, &QPushButton::clicked, this, &TFormOpciones::BtnAceptarClick);
    // Cancel goes through reject() and then done(), which restores the snapshot.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Resets all per-opening state. It must run before exec(): the snapshot taken here is what closing
// without OK restores.
void TFormOpciones::present(std::optional<OptionsPage> requested) {
    m_snapshot = optionsRecord();
    m_pending = PendingPasswordChange(Hay_Password_Programa());
    // Fixed for this opening: ticking or clearing the security prompt box meanwhile does not
    // change whether the page asks.
    m_securityPromptAtOpening = m_snapshot.get(opt::fClaveSeguridad);
    m_securityUnlocked = false;
    m_skinAtOpening = validSkinIndex(m_snapshot.get(opt::iSkin));
    m_skinShown = m_skinAtOpening;
    m_outcome = {};

    // Setting the controls emits their signals, so previews and enabled states follow from the
    // loaded values.
    showValues(loadOptionsValues(optionsRecord()));

    const RememberedPages& remembered = rememberedPages();
    m_windowsPages->setCurrentIndex(remembered.windowsPage);
    m_appearancePages->setCurrentIndex(remembered.appearancePage);
    const int security = static_cast<int>(OptionsPage::Security);
    // The page to go back to when the security page is refused.
    m_previousPage = remembered.plainPage;
    {
        // The blocker keeps this move from reaching pageChanged, so the intermediate page neither
        // prompts nor settles.
        const QSignalBlocker quiet(m_pages);
        m_pages->setCurrentIndex(m_previousPage);
    }
    // Asked for no page, the dialog opens where it was left, but not on a security page that
    // would first ask for the password: the padlock asks for that page by name.
    const bool guarded = remembered.page == security && m_securityPromptAtOpening;
    // Example: left on Security with the prompt on and no page asked for, the target is the last
    // plain page. Asked for Security, the target is Security, and pageChanged then prompts.
    const int target = requested ? static_cast<int>(*requested)
                                 : (guarded ? remembered.plainPage : remembered.page);
    // QTabWidget emits no currentChanged when the index does not change, so the page is settled
    // directly: help context, enabled states, and the prompt for Security.
    if (target == m_pages->currentIndex())
        pageChanged(target);
    else
        m_pages->setCurrentIndex(target);
}

// Valid only because the tab order matches OptionsPage.
OptionsPage TFormOpciones::currentPage() const {
    return static_cast<OptionsPage>(m_pages->currentIndex());
}

void TFormOpciones::pageChanged(int index) {
    // Set while this method moves the tab back itself; the currentChanged signal that move causes
    // is ignored.
    if (m_changingPage)
        return;
    const auto shown = static_cast<OptionsPage>(index);
    // Asks at most once per opening: after one success m_securityUnlocked stays set until the next
    // present().
    if (shown == OptionsPage::Security && m_securityPromptAtOpening && !m_securityUnlocked &&
        !askWithPageCovered(index)) {
        m_changingPage = true;
        m_pages->setCurrentIndex(m_previousPage);
        m_changingPage = false;
        // The ignored signal did not settle the page, so the page is settled here explicitly.
        settleOnPage(m_previousPage);
        return;
    }
    if (shown == OptionsPage::Security)
        m_securityUnlocked = true;
    settleOnPage(index);
}

// Returns whether the prompt granted access. In both cases, only the parts this call hid are shown
// again.
bool TFormOpciones::askWithPageCovered(int index) {
    // The tab is already switched when the prompt comes: its controls stay hidden until the
    // password is given, so that nothing of the page shows behind the prompt.
    QWidget* page = m_pages->widget(index);
    QList<QWidget*> covered;
    // Only the page's direct children are hidden; parts already hidden are not recorded, so they
    // stay hidden afterwards.
    for (QWidget* part : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!part->isHidden()) {
            part->hide();
            covered.append(part);
        }
    }
    const bool allowed = Acceso_Opciones_Seguridad(QStringLiteral("Access to security options"));
    for (QWidget* part : std::as_const(covered))
        part->show();
    return allowed;
}

void TFormOpciones::settleOnPage(int index) {
    // The page to go back to if the Security page is refused next.
    m_previousPage = index;
    setProperty(kHelpContextProperty, optionsHelpContext(static_cast<OptionsPage>(index)));
    updateEnabled();
}

// Example: closing on Security updates page but keeps plainPage, so the next plain opening lands
// where the user last was outside Security.
void TFormOpciones::rememberPages() const {
    RememberedPages& remembered = rememberedPages();
    remembered.page = m_pages->currentIndex();
    if (remembered.page != static_cast<int>(OptionsPage::Security))
        remembered.plainPage = remembered.page;
    remembered.windowsPage = m_windowsPages->currentIndex();
    remembered.appearancePage = m_appearancePages->currentIndex();
}

void TFormOpciones::showValues(const OptionsDialogValues& v) {
    m_mainToolbar->setChecked(v.mainToolbar);
    m_toolbarPosition->setCurrentIndex(v.toolbarPosition);
    m_buttonNames->setChecked(v.buttonNames);
    m_openModulesBar->setChecked(v.openModulesBar);
    m_statusBar->setChecked(v.statusBar);
    m_navigatorAtStart->setChecked(v.navigatorAtStart);
    // validSkinIndex keeps the combo in range. If this index differs from m_skinShown, the combo's
    // signal makes previewSkin apply it, for instance when default values bring another skin.
    m_skins->setCurrentIndex(validSkinIndex(v.skin));
    m_hints->setChecked(v.hints);
    m_allowTray->setChecked(v.allowTray);
    m_startInTray->setChecked(v.startInTray);
    check(m_startWindow, v.startWindow);

    m_rememberPositions->setChecked(v.rememberPositions);
    m_rememberParameters->setChecked(v.rememberParameters);
    m_boldGrids->setChecked(v.boldGrids);
    m_wrapToolbars->setChecked(v.wrapToolbars);
    m_titlePanel->setChecked(v.titlePanel);
    m_infoTabNames->setChecked(v.infoTabNames);
    m_maximiseMemos->setChecked(v.maximiseMemos);
    m_switchInfoPage->setChecked(v.switchInfoPage);
    m_showRecordToDelete->setChecked(v.showRecordToDelete);
    m_confirmDeletion->setChecked(v.confirmDeletion);
    check(m_lookupEditing, v.lookupEditing);
    check(m_lookupFilter, v.lookupFilter);
    m_reportHeader->setChecked(v.reportHeader);
    m_reportHeaderText->setText(v.reportHeaderText);
    m_reportFooter->setChecked(v.reportFooter);
    m_reportFooterText->setText(v.reportFooterText);

    // Fonts and colours are edited in these members and return to the record only through
    // shownValues.
    m_fonts = v.fonts;
    m_colours = v.colours;
    showFonts();
    showColours();

    m_backupFolder->setText(v.backupFolder);
    check(m_startMode, v.startMode);
    m_backupReminder->setChecked(v.backupReminder);
    m_backupDays->setValue(v.backupDays);

    // The security switches are filled on their own so that default values can keep the ones
    // shown.
    showSecurity(v.security);
    updateEnabled();
}

void TFormOpciones::showSecurity(const SecurityValues& s) {
    m_askAtStart->setChecked(s.askAtStart);
    m_askOnRestore->setChecked(s.askOnRestore);
    m_askForOptions->setChecked(s.askForOptions);
    m_askForSecurity->setChecked(s.askForSecurity);
    m_askForNavigator->setChecked(s.askForNavigator);
    m_navigatorMinutes->setText(s.navigatorMinutes);
    m_askForFields->setChecked(s.askForFields);
    m_fieldsMinutes->setText(s.fieldsMinutes);
    m_idleLock->setChecked(s.idleLock);
    m_idleLockMinutes->setText(s.idleLockMinutes);
}

namespace {

// A family this desktop lacks is drawn in another one; that is the font a person sees.
QFont fontInUse(const FontRecord& record, const QFont& base) {
    QFont font = qtFont(record, base);
    // QFontInfo reports the family actually resolved on this desktop, which replaces the requested
    // one.
    font.setFamily(QFontInfo(font).family());
    return font;
}

} // namespace

void TFormOpciones::showFonts() {
    for (const FontEdit& f : m_fontEdits) {
        // A pointer to member picks which record in m_fonts this edit shows.
        const FontRecord& record = m_fonts.*(f.font);
        Mostrar_Fuente(record, *f.edit);
        // The field names the font actually used, the one the font dialog opens on.
        const QString used = fontInUse(record, f.edit->font()).family();
        // Example: when a record names a family the desktop lacks, the field shows the
        // substitute's family and the record's size. An empty name keeps Mostrar_Fuente's text.
        if (!record.name.isEmpty() && used != record.name)
            f.edit->setText(QStringLiteral(" %1, %2").arg(used).arg(record.size));
    }
}

void TFormOpciones::showColours() {
    for (const ColourEdit& c : m_colourEdits) {
        // Colours are kept as quint32 and converted to QColor. Both Base and Window roles are set,
        // so the swatch shows the colour whichever role the edit paints.
        const quint32 colour = m_colours.*(c.colour);
        QPalette palette = c.edit->palette();
        palette.setColor(QPalette::Base, qColor(colour));
        palette.setColor(QPalette::Window, qColor(colour));
        c.edit->setPalette(palette);
        c.edit->setAccessibleDescription(qColor(colour).name());
    }
}

SecurityValues TFormOpciones::shownSecurity() const {
    SecurityValues s;
    s.askAtStart = m_askAtStart->isChecked();
    s.askOnRestore = m_askOnRestore->isChecked();
    s.askForOptions = m_askForOptions->isChecked();
    s.askForSecurity = m_askForSecurity->isChecked();
    s.askForNavigator = m_askForNavigator->isChecked();
    // The minute fields are taken as typed text, without parsing.
    s.navigatorMinutes = m_navigatorMinutes->text();
    s.askForFields = m_askForFields->isChecked();
    s.fieldsMinutes = m_fieldsMinutes->text();
    s.idleLock = m_idleLock->isChecked();
    s.idleLockMinutes = m_idleLockMinutes->text();
    return s;
}

// The inverse of showValues; a button group with nothing checked gives 0.
OptionsDialogValues TFormOpciones::shownValues() const {
    OptionsDialogValues v;
    v.mainToolbar = m_mainToolbar->isChecked();
    v.toolbarPosition = m_toolbarPosition->currentIndex();
    v.buttonNames = m_buttonNames->isChecked();
    v.openModulesBar = m_openModulesBar->isChecked();
    v.statusBar = m_statusBar->isChecked();
    v.navigatorAtStart = m_navigatorAtStart->isChecked();
    v.skin = m_skins->currentIndex();
    v.hints = m_hints->isChecked();
    v.allowTray = m_allowTray->isChecked();
    v.startInTray = m_startInTray->isChecked();
    v.startWindow = checkedId(m_startWindow);

    v.rememberPositions = m_rememberPositions->isChecked();
    v.rememberParameters = m_rememberParameters->isChecked();
    v.boldGrids = m_boldGrids->isChecked();
    v.wrapToolbars = m_wrapToolbars->isChecked();
    v.titlePanel = m_titlePanel->isChecked();
    v.infoTabNames = m_infoTabNames->isChecked();
    v.maximiseMemos = m_maximiseMemos->isChecked();
    v.switchInfoPage = m_switchInfoPage->isChecked();
    v.showRecordToDelete = m_showRecordToDelete->isChecked();
    v.confirmDeletion = m_confirmDeletion->isChecked();
    v.lookupEditing = checkedId(m_lookupEditing);
    v.lookupFilter = checkedId(m_lookupFilter);
    v.reportHeader = m_reportHeader->isChecked();
    v.reportHeaderText = m_reportHeaderText->text();
    v.reportFooter = m_reportFooter->isChecked();
    v.reportFooterText = m_reportFooterText->text();

    v.fonts = m_fonts;
    v.colours = m_colours;

    // Surrounding blanks typed around the folder are dropped before storing.
    v.backupFolder = m_backupFolder->text().trimmed();
    v.startMode = checkedId(m_startMode);
    v.backupReminder = m_backupReminder->isChecked();
    v.backupDays = m_backupDays->value();

    v.security = shownSecurity();
    return v;
}

OptionsDialogView TFormOpciones::view() const {
    OptionsDialogView v;
    const OptionsPage shown = currentPage();
    v.appearancePage = shown == OptionsPage::Appearance;
    // Inner appearance page 0 holds the fonts and page 1 the colours.
    v.fontsShown = v.appearancePage && m_appearancePages->currentIndex() == 0;
    v.coloursShown = v.appearancePage && m_appearancePages->currentIndex() == 1;
    v.foldersPage = shown == OptionsPage::Folders;
    v.securityPage = shown == OptionsPage::Security;
    // Includes a password chosen or removed in this opening but not yet saved.
    v.passwordExists = m_pending.passwordExists();
    return v;
}

void TFormOpciones::updateEnabled() {
    // Every rule lives in enabledControls; this method only applies its result to the controls.
    const OptionsDialogEnabled e = enabledControls(shownValues(), view());
    m_buttonNames->setEnabled(e.buttonNames);
    m_startInTray->setEnabled(e.startInTray);
    m_reportHeaderText->setEnabled(e.reportHeaderText);
    m_reportFooterText->setEnabled(e.reportFooterText);
    m_backupDays->setEnabled(e.backupDays);
    m_resetAppearance->setEnabled(e.resetAppearance);
    m_resetFonts->setEnabled(e.resetFonts);
    m_spreadWindowFont->setEnabled(e.spreadWindowFont);
    m_resetColours->setEnabled(e.resetColours);
    m_highlightedTextColour->setEnabled(e.highlightedTextColour);
    // The browse button may not exist, so it is checked for null.
    if (m_browseBackupFolder)
        m_browseBackupFolder->setEnabled(e.browseBackupFolder);
    m_passwordGroup->setEnabled(e.passwordGroup);
    m_navigatorMinutes->setEnabled(e.navigatorMinutes);
    for (QLabel* l : m_navigatorMinutesLabels)
        l->setEnabled(e.navigatorMinutes);
    m_fieldsMinutes->setEnabled(e.fieldsMinutes);
    for (QLabel* l : m_fieldsMinutesLabels)
        l->setEnabled(e.fieldsMinutes);
    m_idleLockMinutes->setEnabled(e.idleLockMinutes);
    m_idleLockLabel->setEnabled(e.idleLockMinutes);
    m_password->setEnabled(e.passwordButton);
    m_password->setText(e.passwordButtonText);
    m_removePassword->setEnabled(e.removePasswordButton);
    // The text follows the pending state, not the stored one, and says when the change still waits
    // for OK.
    const bool exists = m_pending.passwordExists();
    QString state = exists ? QStringLiteral("A program password protects the program and its data.")
                           : QStringLiteral("No password protects the program and its data: "
                                            "enter one to use the options above.");
    if (m_pending.changes())
        state += QStringLiteral(" The change of password is made when you press OK.");
    m_passwordState->setText(state);
}

void TFormOpciones::previewSkin(int index) {
    // -1 comes from an empty combo. An index already shown is not applied again.
    if (index < 0 || index == m_skinShown)
        return;
    applySkin(index);
    m_skinShown = index;
}

void TFormOpciones::chooseFontFor(const FontEdit& target) {
    // An empty callback disables font choosing.
    if (!chooseFont)
        return;
    const FontRecord current = m_fonts.*(target.font);
    // The dialog opens on the font actually drawn, not on a family the desktop lacks.
    const std::optional<QFont> chosen = chooseFont(this, fontInUse(current, target.edit->font()),
                                                   target.kind == FontChoiceKind::Full);
    if (!chosen)
        return;
    m_fonts.*(target.font) =
        chosenFont(current, Fuente_A_Registro(*chosen, current.colour), target.kind);
    showFonts();
}

void TFormOpciones::chooseColourFor(const ColourEdit& target) {
    if (!chooseColour)
        return;
    const std::optional<QColor> chosen = chooseColour(this, qColor(m_colours.*(target.colour)));
    // A callback may return a value that is not a valid colour; that is ignored like a cancel.
    if (!chosen || !chosen->isValid())
        return;
    m_colours.*(target.colour) = colourOf(*chosen);
    showColours();
}

void TFormOpciones::warnWhenDeletionUnverified() {
    // Runs after each click on either deletion box; it warns only when deletionUnverified holds
    // for the shown values.
    if (!deletionUnverified(shownValues()))
        return;
    Mostrar_Aviso(
        QString(),
        QStringLiteral("Warning: if both deletion verification checkboxes are unchecked, the "
                       "program will delete the active record of any function when the DELETE "
                       "key is pressed without asking for confirmation.\r\rThis configuration "
                       "may cause the accidental deletion of some record if the DELETE key is "
                       "pressed unintentionally. Please, use this configuration with caution."),
        MessageKind::Warning);
}

void TFormOpciones::BtnPropagarFontFormsClick() {
    if (!Pedir_Confirmacion(
            QString(),
            QStringLiteral("Do you want to assign General font to all screen fonts? "
                           "(sizes, colors and styles will not be changed)"),
            true))
        return;
    // Only m_fonts changes; the record changes when OK saves the shown values.
    spreadWindowFont(m_fonts);
    showFonts();
}

// The defaults are written into the shared record at once and read back. Only the chosen part
// replaces the members: FontsOnly renews m_fonts and keeps m_colours. Other controls keep what
// they show. Closing without OK restores the record from the snapshot.
void TFormOpciones::resetAppearance(int part, const QString& text) {
    if (!Pedir_Confirmacion(kAppearanceCaption, text, true, 0, ButtonSet::YesNo,
                            MessageKind::Warning))
        return;
    const auto what = static_cast<AppearancePart>(part);
    Apariencia_Defecto(optionsRecord(), what, activeMonitorMetrics());
    const OptionsDialogValues defaults = loadOptionsValues(optionsRecord());
    if (what != AppearancePart::ColoursOnly)
        m_fonts = defaults.fonts;
    if (what != AppearancePart::FontsOnly)
        m_colours = defaults.colours;
    showFonts();
    showColours();
    updateEnabled();
}

void TFormOpciones::BtnInicializarAparienciaClick() {
    resetAppearance(static_cast<int>(AppearancePart::FontsAndColours),
                    QStringLiteral("Warning: default appearance values are going to be assigned "
                                   "to the program.\r\rDo you want to get default appearance "
                                   "values?"));
}

void TFormOpciones::BtnInicializarFuentesClick() {
    resetAppearance(static_cast<int>(AppearancePart::FontsOnly),
                    QStringLiteral("Warning: default fonts are going to be assigned to the "
                                   "program.\r\rDo you want get default fonts?"));
}

void TFormOpciones::BtnInicializarColoresClick() {
    resetAppearance(static_cast<int>(AppearancePart::ColoursOnly),
                    QStringLiteral("Warning: default colors are going to be assigned to the "
                                   "program.\r\rDo you want to get default colors?"));
}

// Writes every default except security into the record, reloads all controls, and then puts back
// the security switches shown before.
void TFormOpciones::BtnDefectoClick() {
    if (!Pedir_Confirmacion(
            QStringLiteral("Assign default options"),
            QStringLiteral("Warning: default values are going to be assigned to the program "
                           "options and to all the windows.\r\rThis action may change current "
                           "options values, but will maintain security information, the program "
                           "password and data encryption.\r\rDo you want to get default values "
                           "now?"),
            true, 0, ButtonSet::YesNo, MessageKind::Warning))
        return;
    // The security page keeps what it shows, as the record keeps its security part.
    const SecurityValues security = shownSecurity();
    Opciones_Defecto_Sin_Seguridad(optionsRecord(), activeMonitorMetrics());
    OptionsDialogValues defaults = loadOptionsValues(optionsRecord());
    defaults.security = security;
    showValues(defaults);
}

void TFormOpciones::BtnBuscarDirBackupClick() {
    // Does nothing when the browse button is missing or disabled.
    if (!m_browseBackupFolder || !m_browseBackupFolder->isEnabled())
        return;
    // The folder dialog starts from the folder typed in the field.
    const QString start = Carpeta_Inicial(m_backupFolder->text().trimmed(), QString());
    Elegir_Carpeta(QStringLiteral("Select the destination directory for backup files"), start,
                   m_backupFolder, chooseBackupFolder);
}

// The new password is converted to its stored form and held in m_pending; nothing is written until
// OK. A conversion failure is reported and leaves the pending state as it was.
void TFormOpciones::BtnPasswordClick() {
    const std::optional<SecretBytes> typed = Service<NewPasswordEntry>::get().ask();
    if (!typed)
        return;
    Result<SecretBytes> form = passwordTableForm(typed->view());
    if (!form) {
        reportFailure(form.failure(), QStringLiteral("The program password could not be set."));
        return;
    }
    const bool existed = m_pending.passwordExists();
    m_pending.choose(std::move(*form));
    SecurityValues security = shownSecurity();
    // A password always brings the start-up prompt on.
    security.askAtStart = true;
    updateEnabled(); // the switches are enabled before the question about them
    // Only a first password lets setRuntimeSecurity adjust the switches, taking into account
    // whether others can use the computer.
    if (!existed)
        setRuntimeSecurity(security, othersCanUseTheComputer());
    showSecurity(security);
    updateEnabled();
}

void TFormOpciones::BtnEliminarPasswordClick() {
    // Does nothing when there is no password, stored or pending, or when the user declines.
    if (!m_pending.passwordExists() ||
        !Pedir_Confirmacion(QStringLiteral("Remove program password"),
                            QStringLiteral("Warning: if you remove the program password, your "
                                           "information will be unprotected against "
                                           "unauthorized access.\r\rDo you want to remove the "
                                           "password?"),
                            true, 0, ButtonSet::YesNo, MessageKind::Warning))
        return;
    m_pending.remove();
    SecurityValues security = shownSecurity();
    // Clears the switches that need a password before showing them.
    clearPasswordSwitches(security);
    showSecurity(security);
    updateEnabled();
}

// The shown values reach the record before saveDialogOptions runs. On failure the dialog stays
// open with the old switches shown again.
void TFormOpciones::BtnAceptarClick() {
    // An edit that still holds a typed value gives it up first.
    m_accept->setFocus(Qt::OtherFocusReason);
    saveOptionsValues(shownValues(), optionsRecord());
    const OptionsSaved saved = saveDialogOptions(m_dataModule, m_pending);
    if (saved == OptionsSaved::Failed) {
        passwordChangeFailed();
        return;
    }
    // The outcome must be marked accepted before accept(): otherwise done() would restore the
    // snapshot.
    m_outcome.accepted = true;
    m_outcome.passwordChanged = saved == OptionsSaved::PasswordChanged;
    // The skin counts as changed only against the snapshot taken at opening.
    m_outcome.skinChanged = optionsRecord().get(opt::iSkin) != m_snapshot.get(opt::iSkin);
    accept();
}

void TFormOpciones::passwordChangeFailed() {
    // Nothing to undo when no password change was pending.
    if (!m_pending.changes())
        return;
    // The old password is in force: its switches are shown again as they were with it.
    m_pending.drop();
    SecurityValues security = shownSecurity();
    const SecurityValues before = loadOptionsValues(m_snapshot).security;
    // Only the six prompt switches come back from the snapshot; the minute fields keep what they
    // show.
    security.askAtStart = before.askAtStart;
    security.askOnRestore = before.askOnRestore;
    security.askForOptions = before.askForOptions;
    security.askForSecurity = before.askForSecurity;
    security.askForNavigator = before.askForNavigator;
    security.askForFields = before.askForFields;
    showSecurity(security);
    updateEnabled();
}

void TFormOpciones::restoreOnCancel() {
    // Undoes defaults and appearance resets already written into the shared record, together with
    // any pending password.
    optionsRecord() = m_snapshot;
    m_pending.drop();
    if (m_skinShown != m_skinAtOpening) {
        applySkin(m_skinAtOpening);
        m_skinShown = m_skinAtOpening;
    }
}

// Every way of closing passes here: OK, Cancel, Escape and the close box. The pages are remembered
// first, and the record is restored unless BtnAceptarClick marked the outcome accepted.
void TFormOpciones::done(int result) {
    rememberPages();
    if (result != QDialog::Accepted || !m_outcome.accepted)
        restoreOnCancel();
    QDialog::done(result);
}

void TFormOpciones::Aplicar_Apariencia() {
    // The font fields are shown again after the base applies the new appearance.
    tFormBase::Aplicar_Apariencia();
    showFonts();
}

void TFormOpciones::firstShow() {
    // The caption names the program, whatever the language table made of the design caption.
    setWindowTitle(QStringLiteral("Program options - %1").arg(Nombre_Programa()));
}

OptionsDialogOutcome Mostrar_Opciones(QWidget* parent, TFormModuloDatos& dataModule,
                                      std::optional<OptionsPage> page) {
    // With the options password switch on and a failed check, the dialog is not shown and the
    // default outcome is returned.
    if (optionsRecord().get(opt::fClaveOpciones) &&
        !Comprobar_Password(QStringLiteral("Access to program options")))
        return {};
    // A stack object: exec() blocks until it closes, and the outcome is read before it is
    // destroyed.
    TFormOpciones form(dataModule, parent);
    form.present(page);
    form.exec();
    return form.outcome();
}

} // namespace tovik
