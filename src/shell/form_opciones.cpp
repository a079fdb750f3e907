#include "shell/form_opciones.h"

#include "data/password_offer.h"
#include "errors/error_reporter.h"
#include "options/display_metrics.h"
#include "options/options_defaults.h"
#include "options/options_store.h"
#include "options/translation.h"
#include "security/builtin_values.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "shell/browse_row.h"
#include "shell/dialog_look.h"
#include "shell/form_opciones_dialog.h"
#include "shell/skins.h"
#include "util/help.h"
#include "util/message_dialogs.h"
#include "util/paths.h"
#include "util/program_folders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovik {

namespace {

constexpr int kMinutesEditWidth = 44;
constexpr int kFontEditWidth = 230;
constexpr int kColourEditWidth = 90;
constexpr int kIndent = 24;

const QString kAppearanceCaption = QStringLiteral("Assign default appearance options");

// The pages shown when the dialog last closed in this run, shown again at the next opening.
struct RememberedPages {
    int page = 0;
    int windowsPage = 0;
    int appearancePage = 0;
};

RememberedPages& rememberedPages() {
    static RememberedPages pages;
    return pages;
}

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

QLabel* label(const QString& name, const QString& caption, QWidget* parent,
              QWidget* buddy = nullptr) {
    auto* created = new QLabel(caption, parent);
    created->setObjectName(name);
    if (buddy)
        created->setBuddy(buddy);
    return created;
}

QLineEdit* lineEdit(const QString& name, QWidget* parent, int maxChars) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxChars);
    return edit;
}

// A two-digit edit of a minute count.
QLineEdit* minutesEdit(const QString& name, const QString& accessibleName, QWidget* parent) {
    auto* edit = lineEdit(name, parent, 2);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,2}")), edit));
    edit->setFixedWidth(kMinutesEditWidth);
    edit->setAlignment(Qt::AlignRight);
    edit->setAccessibleName(accessibleName);
    return edit;
}

// A group of radio buttons, one per caption; the buttons' ids are their item indexes.
QButtonGroup* radioGroup(QGroupBox* box, const QStringList& captions) {
    auto* group = new QButtonGroup(box);
    auto* layout = new QVBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions.at(i), box);
        button->setObjectName(box->objectName() + QStringLiteral("Item") + QString::number(i));
        group->addButton(button, i);
        layout->addWidget(button);
    }
    return group;
}

QGroupBox* groupBox(const QString& name, const QString& title, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    return box;
}

QWidget* page(const QString& name, QWidget* parent) {
    auto* created = new QWidget(parent);
    created->setObjectName(name);
    return created;
}

void check(QButtonGroup* group, int id) {
    if (QAbstractButton* button = group->button(id))
        button->setChecked(true);
}

int checkedId(const QButtonGroup* group) {
    return std::max(0, group->checkedId());
}

// Opens a chooser when the edit is clicked, or when Enter, Space or F4 is pressed in it; the
// edit itself cannot be typed in. Owned by the edit it watches.
class ChoiceTrigger final : public QObject {
public:
    ChoiceTrigger(QLineEdit* edit, std::function<void()> choose)
        : QObject(edit)
        , m_choose(std::move(choose)) {
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || !opens(event))
            return QObject::eventFilter(watched, event);
        m_choose();
        return true;
    }

private:
    static bool opens(const QEvent* event) {
        if (event->type() == QEvent::MouseButtonRelease)
            return static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<const QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
               key == Qt::Key_F4;
    }

    std::function<void()> m_choose;
};

QLineEdit* choiceEdit(const QString& name, const QString& accessibleName, QWidget* parent,
                      std::function<void()> choose) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setCursor(Qt::PointingHandCursor);
    edit->setAccessibleName(accessibleName);
    new ChoiceTrigger(edit, std::move(choose));
    return edit;
}

std::optional<QFont> fontDialog(QWidget* parent, const QFont& initial, bool) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent, QStringLiteral("Font"));
    if (!ok)
        return std::nullopt;
    return chosen;
}

std::optional<QColor> colourDialog(QWidget* parent, const QColor& initial) {
    const QColor chosen = QColorDialog::getColor(initial, parent, QStringLiteral("Colour"));
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

QIcon optionsIcon(const QStyle* style) {
    return QIcon::fromTheme(QStringLiteral("preferences-system"),
                            style->standardIcon(QStyle::SP_FileDialogDetailedView));
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets, int indent = 0) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(indent, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return layout;
}

} // namespace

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

    connectControls();
}

TFormOpciones::~TFormOpciones() = default;

QWidget* TFormOpciones::buildGeneralPage() {
    QWidget* general = page(QStringLiteral("GeneralPage"), m_pages);

    QGroupBox* bars =
        groupBox(QStringLiteral("gbBarras"), QStringLiteral(" Main window "), general);
    m_mainToolbar =
        checkBox(QStringLiteral("chbBotonera"), QStringLiteral("&Show the main toolbar"), bars);
    m_toolbarPosition = new QComboBox(bars);
    m_toolbarPosition->setObjectName(QStringLiteral("cbPosBotonera"));
    m_toolbarPosition->addItems({QStringLiteral("Top"), QStringLiteral("Bottom"),
                                 QStringLiteral("Left"), QStringLiteral("Right")});
    QLabel* position = label(QStringLiteral("LblPosBotonera"), QStringLiteral("Toolbar &position:"),
                             bars, m_toolbarPosition);
    m_buttonNames = checkBox(QStringLiteral("chbNombresBotones"),
                             QStringLiteral("Show the &names of the buttons"), bars);
    m_openModulesBar = checkBox(QStringLiteral("chbBarraModulosAbiertos"),
                                QStringLiteral("Show the bar of &open modules"), bars);
    m_statusBar =
        checkBox(QStringLiteral("chbBarraEstado"), QStringLiteral("Show the status &bar"), bars);
    m_navigatorAtStart =
        checkBox(QStringLiteral("chbPresentarNavegadorInicio"),
                 QStringLiteral("Open the Protected Sites Na&vigator at start-up"), bars);
    auto* barsLayout = new QVBoxLayout(bars);
    barsLayout->addWidget(m_mainToolbar);
    barsLayout->addLayout(row({position, m_toolbarPosition}, kIndent));
    barsLayout->addLayout(row({m_buttonNames}, kIndent));
    barsLayout->addWidget(m_openModulesBar);
    barsLayout->addWidget(m_statusBar);
    barsLayout->addWidget(m_navigatorAtStart);

    m_skins = new QComboBox(general);
    m_skins->setObjectName(QStringLiteral("cbSkins"));
    m_skins->addItems(skinNames());
    QLabel* skins = label(QStringLiteral("LblSkins"),
                          QStringLiteral("Look of the program &windows:"), general, m_skins);
    m_hints = checkBox(QStringLiteral("chbShowHint"), QStringLiteral("Show &hints under the mouse"),
                       general);
    m_allowTray =
        checkBox(QStringLiteral("chbBarraTareas"),
                 QStringLiteral("Allow &minimising the program to the system tray"), general);
    m_startInTray = checkBox(QStringLiteral("chbIconizarInicio"),
                             QStringLiteral("S&tart minimised to the system tray"), general);

    QGroupBox* startWindow = groupBox(QStringLiteral("rgVentanaIni"),
                                      QStringLiteral(" Window shown at start-up "), general);
    m_startWindow =
        radioGroup(startWindow, {QStringLiteral("Protected Sit&es"),
                                 QStringLiteral("The one shown when the program was c&losed"),
                                 QStringLiteral("No w&indow")});

    auto* layout = new QVBoxLayout(general);
    layout->addWidget(bars);
    layout->addLayout(row({skins, m_skins}));
    layout->addWidget(m_hints);
    layout->addWidget(m_allowTray);
    layout->addLayout(row({m_startInTray}, kIndent));
    layout->addWidget(startWindow);
    layout->addStretch();
    return general;
}

QWidget* TFormOpciones::buildWindowsPage() {
    QWidget* windows = page(QStringLiteral("WindowsPage"), m_pages);
    m_windowsPages = new QTabWidget(windows);
    m_windowsPages->setObjectName(QStringLiteral("WindowsPages"));
    m_windowsPages->addTab(buildAllWindowsPage(), QStringLiteral("All"));
    m_windowsPages->addTab(buildReferencedFieldsPage(), QStringLiteral("Referenced fields"));
    m_windowsPages->addTab(buildReportsPage(), QStringLiteral("Reports"));
    auto* layout = new QVBoxLayout(windows);
    layout->addWidget(m_windowsPages);
    return windows;
}

QWidget* TFormOpciones::buildAllWindowsPage() {
    QWidget* all = page(QStringLiteral("AllWindowsPage"), m_windowsPages);
    QGroupBox* positions = groupBox(QStringLiteral("gbVentanas"), QStringLiteral(" Windows "), all);
    m_rememberPositions = checkBox(QStringLiteral("chbPosicionVentanas"),
                                   QStringLiteral("&Remember their position and size"), positions);
    m_rememberParameters = checkBox(QStringLiteral("chbParamVentanas"),
                                    QStringLiteral("R&emember their basic parameters"), positions);
    auto* positionsLayout = new QVBoxLayout(positions);
    positionsLayout->addWidget(m_rememberPositions);
    positionsLayout->addWidget(m_rememberParameters);

    QGroupBox* look =
        groupBox(QStringLiteral("gbPresentacion"), QStringLiteral(" Presentation "), all);
    m_boldGrids = checkBox(QStringLiteral("chbGridsBold"),
                           QStringLiteral("&Highlight important text in data areas"), look);
    m_wrapToolbars = checkBox(QStringLiteral("chbWrapToolBars"),
                              QStringLiteral("Self-ad&justing toolbars"), look);
    m_titlePanel = checkBox(QStringLiteral("chbPanelTitulo"),
                            QStringLiteral("&Title panel on the main databases"), look);
    m_infoTabNames = checkBox(QStringLiteral("chbVerTabsInfo"),
                              QStringLiteral("Names on the &information pages"), look);
    m_maximiseMemos = checkBox(QStringLiteral("chbMaximizarMemos"),
                               QStringLiteral("Ma&ximise memo fields on double click"), look);
    m_switchInfoPage =
        checkBox(QStringLiteral("chbCambiarVentanaInfo"),
                 QStringLiteral("&Change the information page to suit the record"), look);
    auto* lookLayout = new QVBoxLayout(look);
    for (QCheckBox* box : {m_boldGrids, m_wrapToolbars, m_titlePanel, m_infoTabNames,
                           m_maximiseMemos, m_switchInfoPage})
        lookLayout->addWidget(box);

    QGroupBox* deletion =
        groupBox(QStringLiteral("gbBorrar"), QStringLiteral(" Deleting records "), all);
    m_showRecordToDelete =
        checkBox(QStringLiteral("chbVerRegBorrar"),
                 QStringLiteral("&Show the data of the record to delete"), deletion);
    m_confirmDeletion =
        checkBox(QStringLiteral("chbConfirmarBorrar"),
                 QStringLiteral("Ask for confirmation before &deleting a record"), deletion);
    auto* deletionLayout = new QVBoxLayout(deletion);
    deletionLayout->addWidget(m_showRecordToDelete);
    deletionLayout->addWidget(m_confirmDeletion);

    auto* layout = new QVBoxLayout(all);
    layout->addWidget(positions);
    layout->addWidget(look);
    layout->addWidget(deletion);
    layout->addStretch();
    return all;
}

QWidget* TFormOpciones::buildReferencedFieldsPage() {
    QWidget* lookups = page(QStringLiteral("ReferencedFieldsPage"), m_windowsPages);
    QGroupBox* editing = groupBox(QStringLiteral("rgEdicionLookup"),
                                  QStringLiteral(" Typing in a referenced field "), lookups);
    m_lookupEditing = radioGroup(
        editing, {QStringLiteral("&Free typing, offering to create a value not in the list"),
                  QStringLiteral("&Choose among the existing values only")});
    QGroupBox* filter = groupBox(QStringLiteral("rgFiltroLookup"),
                                 QStringLiteral(" Lists of referenced fields "), lookups);
    m_lookupFilter =
        radioGroup(filter, {QStringLiteral("Show &all values"),
                            QStringLiteral("Show the values &matching the typed text")});
    auto* layout = new QVBoxLayout(lookups);
    layout->addWidget(editing);
    layout->addWidget(filter);
    layout->addStretch();
    return lookups;
}

QWidget* TFormOpciones::buildReportsPage() {
    QWidget* reports = page(QStringLiteral("ReportsPage"), m_windowsPages);
    m_reportHeader =
        checkBox(QStringLiteral("chbTextoUsrCabInformes"),
                 QStringLiteral("Print a &header text at the top right of reports:"), reports);
    m_reportHeaderText =
        lineEdit(QStringLiteral("edTextoUsrCabInformes"), reports, kReportTextMaxChars);
    m_reportHeaderText->setAccessibleName(QStringLiteral("Header text of reports"));
    m_reportFooter =
        checkBox(QStringLiteral("chbTextoUsrPieInformes"),
                 QStringLiteral("Print a &footer text at the bottom left of reports:"), reports);
    m_reportFooterText =
        lineEdit(QStringLiteral("edTextoUsrPieInformes"), reports, kReportTextMaxChars);
    m_reportFooterText->setAccessibleName(QStringLiteral("Footer text of reports"));
    auto* layout = new QVBoxLayout(reports);
    layout->addWidget(m_reportHeader);
    layout->addWidget(m_reportHeaderText);
    layout->addSpacing(12);
    layout->addWidget(m_reportFooter);
    layout->addWidget(m_reportFooterText);
    layout->addStretch();
    return reports;
}

QLineEdit* TFormOpciones::addFontEdit(const QString& name, FontRecord FontValues::*font,
                                      FontChoiceKind kind) {
    const int index = static_cast<int>(m_fontEdits.size());
    QLineEdit* edit = choiceEdit(name, QString(), m_appearancePages,
                                 [this, index] { chooseFontFor(m_fontEdits.at(index)); });
    edit->setMinimumWidth(kFontEditWidth);
    edit->setToolTip(QStringLiteral("Click or press Enter to choose the font"));
    m_fontEdits.append({edit, font, kind});
    return edit;
}

QLineEdit* TFormOpciones::addColourEdit(const QString& name, quint32 ColourValues::*colour) {
    const int index = static_cast<int>(m_colourEdits.size());
    QLineEdit* edit = choiceEdit(name, QString(), m_appearancePages,
                                 [this, index] { chooseColourFor(m_colourEdits.at(index)); });
    edit->setFixedWidth(kColourEditWidth);
    edit->setToolTip(QStringLiteral("Click or press Enter to choose the colour"));
    m_colourEdits.append({edit, colour});
    return edit;
}

QWidget* TFormOpciones::buildAppearancePage() {
    QWidget* appearance = page(QStringLiteral("AppearancePage"), m_pages);
    m_appearancePages = new QTabWidget(appearance);
    m_appearancePages->setObjectName(QStringLiteral("AppearancePages"));
    m_appearancePages->addTab(buildFontsPage(), QStringLiteral("Fonts"));
    m_appearancePages->addTab(buildColoursPage(), QStringLiteral("Colours"));
    m_resetAppearance = new QPushButton(QStringLiteral("Default appea&rance"), appearance);
    m_resetAppearance->setObjectName(QStringLiteral("BtnInicializarApariencia"));
    auto* layout = new QVBoxLayout(appearance);
    layout->addWidget(m_appearancePages);
    layout->addLayout(row({m_resetAppearance}));
    return appearance;
}

QWidget* TFormOpciones::buildFontsPage() {
    QWidget* fonts = page(QStringLiteral("FontsPage"), m_appearancePages);
    struct Row {
        const char* edit;
        const char* label;
        const char* caption;
        FontRecord FontValues::*font;
        FontChoiceKind kind;
    };
    const auto addRows = [&](QGroupBox* box, std::initializer_list<Row> rows) {
        auto* form = new QFormLayout(box);
        for (const Row& r : rows) {
            QLineEdit* edit = addFontEdit(QString::fromLatin1(r.edit), r.font, r.kind);
            edit->setParent(box);
            QLabel* caption =
                label(QString::fromLatin1(r.label), QString::fromUtf8(r.caption), box, edit);
            edit->setAccessibleName(caption->text().remove(QLatin1Char('&')).chopped(1) +
                                    QStringLiteral(" font"));
            form->addRow(caption, edit);
        }
    };
    using F = FontValues;
    using K = FontChoiceKind;
    QGroupBox* screen =
        groupBox(QStringLiteral("gbFuentesPantalla"), QStringLiteral(" Screen fonts "), fonts);
    addRows(screen,
            {{"edFontGrids", "LblFontGrids", "Data &grids:", &F::grids, K::Full},
             {"edFontForms", "LblFontForms", "Ge&neral, all windows:", &F::windows, K::Full},
             {"edFontEdicion", "LblFontEdicion", "&Editing fields:", &F::editing, K::Full},
             {"edFontInfo", "LblFontInfo", "&Information fields:", &F::information, K::Full},
             {"edFontEdicionMemo", "LblFontEdicionMemo", "Enlarged &memo fields:", &F::memoEditing,
              K::NoEffects},
             {"edFontCabeceraGrids", "LblFontCabeceraGrids", "Grid &headers:", &F::gridHeaders,
              K::Full}});
    QGroupBox* printer =
        groupBox(QStringLiteral("gbFuentesImpresora"), QStringLiteral(" Printer fonts "), fonts);
    addRows(printer, {{"edFontMemoImp", "LblFontMemoImp",
                       "Notes fields in rep&orts:", &F::reportNotes, K::Full},
                      {"edFontImp", "LblFontImp", "Reports in genera&l:", &F::reports, K::Report}});

    m_spreadWindowFont =
        new QPushButton(QStringLiteral("&Assign the general font to all screen fonts"), fonts);
    m_spreadWindowFont->setObjectName(QStringLiteral("BtnPropagarFontForms"));
    m_resetFonts = new QPushButton(QStringLiteral("Default &fonts"), fonts);
    m_resetFonts->setObjectName(QStringLiteral("BtnInicializarFuentes"));
    auto* layout = new QVBoxLayout(fonts);
    layout->addWidget(screen);
    layout->addWidget(printer);
    layout->addLayout(row({m_spreadWindowFont, m_resetFonts}));
    layout->addStretch();
    return fonts;
}

QWidget* TFormOpciones::buildColoursPage() {
    QWidget* colours = page(QStringLiteral("ColoursPage"), m_appearancePages);
    QGroupBox* box = groupBox(QStringLiteral("gbColores"), QStringLiteral(" Colours "), colours);
    auto* form = new QFormLayout(box);
    struct Row {
        const char* edit;
        const char* label;
        const char* caption;
        quint32 ColourValues::*colour;
    };
    using C = ColourValues;
    for (const Row& r : {Row{"edColorTextoResaltado", "LblColorTextoResaltado",
                             "Important &text:", &C::highlightedText},
                         Row{"edColorGrids", "LblColorGrids", "Data &grids:", &C::grids},
                         Row{"edColorEspecialGrids", "LblColorEspecialGrids",
                             "&Special grid columns:", &C::specialColumns},
                         Row{"edColorCamposConFoco", "LblColorCamposConFoco",
                             "&Focused editing fields:", &C::focusedField},
                         Row{"edColorControlesInfo", "LblColorControlesInfo",
                             "&Information fields:", &C::informationFields}}) {
        QLineEdit* edit = addColourEdit(QString::fromLatin1(r.edit), r.colour);
        edit->setParent(box);
        QLabel* caption =
            label(QString::fromLatin1(r.label), QString::fromUtf8(r.caption), box, edit);
        edit->setAccessibleName(caption->text().remove(QLatin1Char('&')).chopped(1) +
                                QStringLiteral(" colour"));
        form->addRow(caption, edit);
    }
    m_highlightedTextColour = m_colourEdits.constFirst().edit;

    m_resetColours = new QPushButton(QStringLiteral("Default &colours"), colours);
    m_resetColours->setObjectName(QStringLiteral("BtnInicializarColores"));
    auto* layout = new QVBoxLayout(colours);
    layout->addWidget(box);
    layout->addLayout(row({m_resetColours}));
    layout->addStretch();
    return colours;
}

QWidget* TFormOpciones::buildFoldersPage() {
    QWidget* folders = page(QStringLiteral("FoldersPage"), m_pages);
    m_backupFolder = lineEdit(QStringLiteral("edDirBackup"), folders, kBackupFolderMaxChars);
    m_backupFolder->setMinimumWidth(360);
    QLabel* backup = label(QStringLiteral("LblDirBackup"), QStringLiteral("&Backup folder:"),
                           folders, m_backupFolder);
    QHBoxLayout* backupRow =
        browseRow(m_backupFolder, QStringLiteral("BtnBuscarDirBackup"),
                  QStringLiteral("Select a directory"), [this] { BtnBuscarDirBackupClick(); });
    m_browseBackupFolder = folders->findChild<QToolButton*>(QStringLiteral("BtnBuscarDirBackup"));
    if (m_browseBackupFolder)
        m_browseBackupFolder->setAccessibleName(QStringLiteral("Select a directory"));

    m_dataFolder = lineEdit(QStringLiteral("edDirDatos"), folders, 32767);
    m_dataFolder->setReadOnly(true);
    m_dataFolder->setText(QDir::toNativeSeparators(Directorio_Bases_Datos()));
    Modo_Edicion_Control(m_dataFolder, 0, false);
    m_dataFolder->setFocusPolicy(Qt::StrongFocus); // a keyboard user can still copy it
    QLabel* data = label(QStringLiteral("LblDirDatos"), QStringLiteral("&Database folder:"),
                         folders, m_dataFolder);

    auto* layout = new QVBoxLayout(folders);
    layout->addWidget(backup);
    layout->addLayout(backupRow);
    layout->addSpacing(12);
    layout->addWidget(data);
    layout->addWidget(m_dataFolder);
    layout->addStretch();
    return folders;
}

QWidget* TFormOpciones::buildStartupPage() {
    QWidget* startup = page(QStringLiteral("StartupPage"), m_pages);
    QGroupBox* mode =
        groupBox(QStringLiteral("rgInicioProg"), QStringLiteral(" Start the program "), startup);
    m_startMode = radioGroup(
        mode,
        {QStringLiteral("Only when &run from the applications menu"),
         QStringLiteral("&Every time the desktop session starts"),
         QStringLiteral("When the session starts, &if the program was running when it ended")});

    m_backupReminder = checkBox(QStringLiteral("chbAvisarBackup"),
                                QStringLiteral("Remind me to make a &backup after"), startup);
    m_backupDays = new QSpinBox(startup);
    m_backupDays->setObjectName(QStringLiteral("seDiasBackup"));
    m_backupDays->setRange(kMinBackupDays, kMaxBackupDays);
    m_backupDays->setAccessibleName(QStringLiteral("Days before the backup reminder"));
    QLabel* days =
        label(QStringLiteral("LblDiasBackup"), QStringLiteral("days without one"), startup);

    auto* layout = new QVBoxLayout(startup);
    layout->addWidget(mode);
    layout->addLayout(row({m_backupReminder, m_backupDays, days}));
    layout->addStretch();
    return startup;
}

QWidget* TFormOpciones::buildSecurityPage() {
    QWidget* security = page(QStringLiteral("SecurityPage"), m_pages);
    m_passwordGroup = groupBox(QStringLiteral("gbPassword"),
                               QStringLiteral(" Ask for the program password "), security);
    QGroupBox* g = m_passwordGroup;
    m_askAtStart = checkBox(QStringLiteral("chbPasswordGeneral"),
                            QStringLiteral("When &starting the program"), g);
    m_askOnRestore =
        checkBox(QStringLiteral("chbPasswordRestaurar"),
                 QStringLiteral("When &restoring the program from the system tray"), g);
    m_askForOptions = checkBox(QStringLiteral("chbPasswordOpciones"),
                               QStringLiteral("Before changing the program &options"), g);
    m_askForSecurity = checkBox(QStringLiteral("chbPasswordSeguridad"),
                                QStringLiteral("Before showing these se&curity options"), g);
    m_askForNavigator =
        checkBox(QStringLiteral("chbPasswordPasswords"),
                 QStringLiteral("Before opening the Protected Sites &Navigator"), g);
    m_navigatorMinutes =
        minutesEdit(QStringLiteral("edMinutosClavePasswords"),
                    QStringLiteral("Minutes before a copy in the Navigator asks again"), g);
    m_navigatorMinutesLabels = {label(QStringLiteral("LblMinutosClavePasswords"),
                                      QStringLiteral("and before a copy in it after"), g),
                                label(QStringLiteral("LblMinutosPasswords"),
                                      QStringLiteral("minutes since its last access"), g)};
    m_askForFields = checkBox(QStringLiteral("chbPasswordCampos"),
                              QStringLiteral("Before using con&fidential fields"), g);
    m_fieldsMinutes =
        minutesEdit(QStringLiteral("edMinutosClaveCampos"),
                    QStringLiteral("Minutes before confidential fields ask again"), g);
    m_fieldsMinutesLabels = {
        label(QStringLiteral("LblMinutosClaveCampos"), QStringLiteral("once"), g),
        label(QStringLiteral("LblMinutosCampos"),
              QStringLiteral("minutes have passed since the last use"), g)};
    m_idleLock =
        checkBox(QStringLiteral("chbIdleLock"), QStringLiteral("&Lock the program after"), g);
    m_idleLockMinutes =
        minutesEdit(QStringLiteral("edIdleLockMinutes"),
                    QStringLiteral("Minutes without use before the program locks"), g);
    m_idleLockLabel =
        label(QStringLiteral("LblIdleLockMinutes"), QStringLiteral("minutes without use"), g);

    auto* groupLayout = new QVBoxLayout(g);
    groupLayout->addWidget(m_askAtStart);
    groupLayout->addWidget(m_askOnRestore);
    groupLayout->addWidget(m_askForOptions);
    groupLayout->addWidget(m_askForSecurity);
    groupLayout->addWidget(m_askForNavigator);
    groupLayout->addLayout(
        row({m_navigatorMinutesLabels.at(0), m_navigatorMinutes, m_navigatorMinutesLabels.at(1)},
            kIndent));
    groupLayout->addWidget(m_askForFields);
    groupLayout->addLayout(
        row({m_fieldsMinutesLabels.at(0), m_fieldsMinutes, m_fieldsMinutesLabels.at(1)}, kIndent));
    groupLayout->addSpacing(6);
    groupLayout->addLayout(row({m_idleLock, m_idleLockMinutes, m_idleLockLabel}));

    m_passwordState = label(QStringLiteral("LblEstadoPassword"), QString(), security);
    m_passwordState->setProperty(kDynamicTextProperty, true);
    m_passwordState->setWordWrap(true);
    m_password = new QPushButton(security);
    m_password->setObjectName(QStringLiteral("BtnPassword"));
    m_removePassword = new QPushButton(QStringLiteral("Remo&ve the password"), security);
    m_removePassword->setObjectName(QStringLiteral("BtnEliminarPassword"));
    m_password->setProperty(kDynamicTextProperty, true);

    auto* layout = new QVBoxLayout(security);
    layout->addWidget(m_passwordGroup);
    layout->addWidget(m_passwordState);
    layout->addLayout(row({m_password, m_removePassword}));
    layout->addStretch();
    return security;
}

void TFormOpciones::connectControls() {
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
    for (QTabWidget* inner : {m_windowsPages, m_appearancePages})
        connect(inner, &QTabWidget::currentChanged, this, [this] { updateEnabled(); });

    for (QCheckBox* box : {m_mainToolbar, m_allowTray, m_reportHeader, m_reportFooter,
                           m_backupReminder, m_askForNavigator, m_askForFields, m_idleLock})
        connect(box, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    for (QCheckBox* box : {m_showRecordToDelete, m_confirmDeletion})
        connect(box, &QCheckBox::clicked, this, [this] { warnWhenDeletionUnverified(); });
    // The options prompt and the security page's prompt exclude each other.
    connect(m_askForOptions, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            m_askForSecurity->setChecked(false);
    });
    connect(m_askForSecurity, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            m_askForOptions->setChecked(false);
    });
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
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormOpciones::present(std::optional<OptionsPage> requested) {
    m_snapshot = optionsRecord();
    m_pending = PendingPasswordChange(Hay_Password_Programa());
    m_securityPromptAtOpening = m_snapshot.get(opt::fClaveSeguridad);
    m_securityUnlocked = false;
    m_skinAtOpening = validSkinIndex(m_snapshot.get(opt::iSkin));
    m_skinShown = m_skinAtOpening;
    m_outcome = {};

    showValues(loadOptionsValues(optionsRecord()));

    const RememberedPages& remembered = rememberedPages();
    m_windowsPages->setCurrentIndex(remembered.windowsPage);
    m_appearancePages->setCurrentIndex(remembered.appearancePage);
    const int security = static_cast<int>(OptionsPage::Security);
    // The page to go back to when the security page is refused.
    m_previousPage = remembered.page == security ? 0 : remembered.page;
    {
        const QSignalBlocker quiet(m_pages);
        m_pages->setCurrentIndex(m_previousPage);
    }
    const int target = requested ? static_cast<int>(*requested) : remembered.page;
    if (target == m_pages->currentIndex())
        pageChanged(target);
    else
        m_pages->setCurrentIndex(target);
}

OptionsPage TFormOpciones::currentPage() const {
    return static_cast<OptionsPage>(m_pages->currentIndex());
}

void TFormOpciones::pageChanged(int index) {
    if (m_changingPage)
        return;
    const auto shown = static_cast<OptionsPage>(index);
    if (shown == OptionsPage::Security && m_securityPromptAtOpening && !m_securityUnlocked &&
        !Acceso_Opciones_Seguridad(QStringLiteral("Access to security options"))) {
        m_changingPage = true;
        m_pages->setCurrentIndex(m_previousPage);
        m_changingPage = false;
        settleOnPage(m_previousPage);
        return;
    }
    if (shown == OptionsPage::Security)
        m_securityUnlocked = true;
    settleOnPage(index);
}

void TFormOpciones::settleOnPage(int index) {
    m_previousPage = index;
    setProperty(kHelpContextProperty, optionsHelpContext(static_cast<OptionsPage>(index)));
    updateEnabled();
}

void TFormOpciones::rememberPages() const {
    RememberedPages& remembered = rememberedPages();
    remembered.page = m_pages->currentIndex();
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

    m_fonts = v.fonts;
    m_colours = v.colours;
    showFonts();
    showColours();

    m_backupFolder->setText(v.backupFolder);
    check(m_startMode, v.startMode);
    m_backupReminder->setChecked(v.backupReminder);
    m_backupDays->setValue(v.backupDays);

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

void TFormOpciones::showFonts() {
    for (const FontEdit& f : m_fontEdits)
        Mostrar_Fuente(m_fonts.*(f.font), *f.edit);
}

void TFormOpciones::showColours() {
    for (const ColourEdit& c : m_colourEdits) {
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
    s.navigatorMinutes = m_navigatorMinutes->text();
    s.askForFields = m_askForFields->isChecked();
    s.fieldsMinutes = m_fieldsMinutes->text();
    s.idleLock = m_idleLock->isChecked();
    s.idleLockMinutes = m_idleLockMinutes->text();
    return s;
}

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
    v.fontsShown = v.appearancePage && m_appearancePages->currentIndex() == 0;
    v.coloursShown = v.appearancePage && m_appearancePages->currentIndex() == 1;
    v.foldersPage = shown == OptionsPage::Folders;
    v.securityPage = shown == OptionsPage::Security;
    v.passwordExists = m_pending.passwordExists();
    return v;
}

void TFormOpciones::updateEnabled() {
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
    const bool exists = m_pending.passwordExists();
    QString state = exists ? QStringLiteral("A program password protects the program and its data.")
                           : QStringLiteral("No password protects the program and its data: "
                                            "enter one to use the options above.");
    if (m_pending.changes())
        state += QStringLiteral(" The change of password is made when you press OK.");
    m_passwordState->setText(state);
}

void TFormOpciones::previewSkin(int index) {
    if (index < 0 || index == m_skinShown)
        return;
    applySkin(index);
    m_skinShown = index;
}

void TFormOpciones::chooseFontFor(const FontEdit& target) {
    if (!chooseFont)
        return;
    const FontRecord current = m_fonts.*(target.font);
    const std::optional<QFont> chosen =
        chooseFont(this, qtFont(current, target.edit->font()), target.kind == FontChoiceKind::Full);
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
    if (!chosen || !chosen->isValid())
        return;
    m_colours.*(target.colour) = colourOf(*chosen);
    showColours();
}

void TFormOpciones::warnWhenDeletionUnverified() {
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
    spreadWindowFont(m_fonts);
    showFonts();
}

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
    if (!m_browseBackupFolder || !m_browseBackupFolder->isEnabled())
        return;
    const QString start = Carpeta_Inicial(m_backupFolder->text().trimmed(), QString());
    Elegir_Carpeta(QStringLiteral("Select the destination directory for backup files"), start,
                   m_backupFolder, chooseBackupFolder);
}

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
    security.askAtStart = true;
    updateEnabled(); // the switches are enabled before the question about them
    if (!existed)
        setRuntimeSecurity(security, othersCanUseTheComputer());
    showSecurity(security);
    updateEnabled();
}

void TFormOpciones::BtnEliminarPasswordClick() {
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
    clearPasswordSwitches(security);
    showSecurity(security);
    updateEnabled();
}

void TFormOpciones::BtnAceptarClick() {
    // An edit that still holds a typed value gives it up first.
    m_accept->setFocus(Qt::OtherFocusReason);
    saveOptionsValues(shownValues(), optionsRecord());
    const OptionsSaved saved = saveDialogOptions(m_dataModule, m_pending);
    if (saved == OptionsSaved::Failed) {
        passwordChangeFailed();
        return;
    }
    m_outcome.accepted = true;
    m_outcome.passwordChanged = saved == OptionsSaved::PasswordChanged;
    m_outcome.skinChanged = optionsRecord().get(opt::iSkin) != m_snapshot.get(opt::iSkin);
    accept();
}

void TFormOpciones::passwordChangeFailed() {
    if (!m_pending.changes())
        return;
    // The old password is in force: its switches are shown again as they were with it.
    m_pending.drop();
    SecurityValues security = shownSecurity();
    const SecurityValues before = loadOptionsValues(m_snapshot).security;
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
    optionsRecord() = m_snapshot;
    m_pending.drop();
    if (m_skinShown != m_skinAtOpening) {
        applySkin(m_skinAtOpening);
        m_skinShown = m_skinAtOpening;
    }
}

void TFormOpciones::done(int result) {
    rememberPages();
    if (result != QDialog::Accepted || !m_outcome.accepted)
        restoreOnCancel();
    QDialog::done(result);
}

void TFormOpciones::Aplicar_Apariencia() {
    tFormBase::Aplicar_Apariencia();
    showFonts();
}

void TFormOpciones::firstShow() {
    // The caption names the program, whatever the language table made of the design caption.
    setWindowTitle(QStringLiteral("Program options - %1").arg(Nombre_Programa()));
}

OptionsDialogOutcome Mostrar_Opciones(QWidget* parent, TFormModuloDatos& dataModule,
                                      std::optional<OptionsPage> page) {
    if (optionsRecord().get(opt::fClaveOpciones) &&
        !Comprobar_Password(QStringLiteral("Access to program options")))
        return {};
    TFormOpciones form(dataModule, parent);
    form.present(page);
    form.exec();
    return form.outcome();
}

} // namespace tovik
