/*
 * Builds the controls of each page of the options dialog and stores pointers to them in the
 * dialog's members, so that the rest of the class can load, read and enable them. Free helpers
 * create named check boxes, labels, edits, two-digit minute edits, radio groups and read-only
 * choice edits that open a chooser on a click or a key. Each font and colour edit is also
 * appended, in creation order, to m_fontEdits or m_colourEdits together with the member of
 * FontValues or ColourValues it stands for, and its chooser lambda finds that entry again by its
 * index. The windows and appearance builders assign m_windowsPages and m_appearancePages before
 * calling the builders of their inner tabs, which use them as parent.
 */
#include "options/translation.h"
#include "shell/browse_row.h"
#include "shell/control_helpers.h"
#include "shell/form_opciones_dialog.h"
#include "shell/skins.h"
#include "util/program_folders.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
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
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The pages of the options dialog and their controls.
namespace tovik {

namespace {

// Fixed widths in pixels of the minute, font and colour edits, and the left margin that sets a
// dependent control under the option it belongs to.
constexpr int kMinutesEditWidth = 44;
constexpr int kFontEditWidth = 230;
constexpr int kColourEditWidth = 90;
constexpr int kIndent = 24;

// Every helper sets the object name it is given, which lets a control be found with findChild, as
// buildFoldersPage does for the browse button.
QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// With a buddy, the label's & mnemonic moves the focus to that control; the trailing texts around
// minute edits and the days label get none and are plain text.
QLabel* label(const QString& name, const QString& caption, QWidget* parent,
              QWidget* buddy = nullptr) {
    auto* created = new QLabel(caption, parent);
    created->setObjectName(name);
    if (buddy)
        created->setBuddy(buddy);
    return created;
}

// maxChars caps what can be typed or pasted, and QLineEdit also truncates any longer text set from
// code to that length.
QLineEdit* lineEdit(const QString& name, QWidget* parent, int maxChars) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxChars);
    return edit;
}

// A two-digit edit of a minute count.
QLineEdit* minutesEdit(const QString& name, const QString& accessibleName, QWidget* parent) {
    // The length of 2 and the pattern both allow zero to two digits, so "7" and "45" can be typed
    // but "123" or "-1" cannot; an empty edit is also valid, so the text read back may be empty.
    // The validator is owned by the edit.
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
    // The group and the layout are both created on the box, so the box must not have a layout yet.
    // The third caption, for example, gets id 2 and the object name of the box followed by
    // "Item2", so checkedId is directly the item index.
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

// Opens a chooser when the edit is clicked, or when Enter, Space or F4 is pressed in it; the
// edit itself cannot be typed in. Owned by the edit it watches.
class ChoiceTrigger final : public QObject {
public:
    // The trigger takes the edit as its parent, so it is deleted with the edit, and filters only
    // that edit's events.
    ChoiceTrigger(QLineEdit* edit, std::function<void()> choose)
        : QObject(edit)
        , m_choose(std::move(choose)) {
        edit->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Events of any other object, and events that do not open the chooser, go on as usual;
        // returning true for an opening event keeps the edit from handling it as well.
        if (watched != parent() || !opens(event))
            return QObject::eventFilter(watched, event);
        m_choose();
        return true;
    }

private:
    static bool opens(const QEvent* event) {
        // Only the release of the left button counts, so one click opens the chooser once; presses
        // and other buttons still reach the edit.
        if (event->type() == QEvent::MouseButtonRelease)
            return static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton;
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<const QKeyEvent*>(event)->key();
        // Return and Enter are the main and keypad keys; every other key, Tab included, passes
        // through, so the focus can still move on.
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space ||
               key == Qt::Key_F4;
    }

    std::function<void()> m_choose;
};

QLineEdit* choiceEdit(const QString& name, const QString& accessibleName, QWidget* parent,
                      std::function<void()> choose) {
    // Read-only, so the text changes only when code sets it; StrongFocus lets Tab and clicks reach
    // the edit, which the trigger's keys need.
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setCursor(Qt::PointingHandCursor);
    edit->setAccessibleName(accessibleName);
    // Not kept in a variable: the edit owns the trigger through its parent.
    new ChoiceTrigger(edit, std::move(choose));
    return edit;
}

// The stretch at the end keeps the widgets at their natural size on the left, after a left margin
// of indent pixels. The layout has no parent until a caller adds it with addLayout.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets, int indent = 0) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(indent, 0, 0, 0);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return layout;
}

} // namespace

// The main-window group puts the toolbar position and button-name rows under the toolbar check
// box, indented by kIndent. The position items are in the order Top, Bottom, Left, Right, so index
// 0 is Top.
QWidget* TFormOpciones::buildGeneralPage() {
    QWidget* general = page(QStringLiteral("GeneralPage"), m_pages);

    QGroupBox* bars =
        groupBox(QStringLiteral("gbBarras"), QStringLiteral(" Main window "), general);
    m_mainToolbar =
        checkBox(QStringLiteral("chbBotonera"), QStringLiteral("&Show the main toolbar"), bars);
    m_toolbarPosition = new QComboBox(bars);
    m_toolbarPosition->setObjectName(QStringLiteral("cbPosBotonera"));
    m_toolbarPosition->setAccessibleName(QStringLiteral("Position of the main toolbar"));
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

    // The items are skinNames() in order, so the combo's current index is a position in that list.
    m_skins = new QComboBox(general);
    m_skins->setObjectName(QStringLiteral("cbSkins"));
    m_skins->setAccessibleName(QStringLiteral("Look of the program's windows"));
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
    // Ids follow the caption order: 0 for Protected Sites, 1 for the window shown at closing, 2
    // for no window.
    m_startWindow =
        radioGroup(startWindow, {QStringLiteral("Protected Sit&es"),
                                 QStringLiteral("The one shown when the program was c&losed"),
                                 QStringLiteral("No w&indow")});

    auto* layout = new QVBoxLayout(general);
    layout->addWidget(bars);
    layout->addLayout(row({skins, m_skins}));
    layout->addWidget(m_hints);
    layout->addWidget(m_allowTray);
    // Indented under the tray check box it depends on.
    layout->addLayout(row({m_startInTray}, kIndent));
    layout->addWidget(startWindow);
    layout->addStretch();
    return general;
}

// m_windowsPages is assigned before the three inner builders run, because they use it as the
// parent of their pages; the tabs are added in the order All, Referenced fields, Reports, so index
// 0 is All.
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

// Three groups, stacked top to bottom: window position and parameters, presentation, and record
// deletion.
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
    // The braced list fixes the top-to-bottom order of the presentation check boxes.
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

// Both groups get ids from caption order: editing 0 is free typing and 1 is existing values only;
// filter 0 shows all values and 1 the matching ones.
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
    // Each text edit sits under its check box and is capped at kReportTextMaxChars; the accessible
    // names stand in for labels, since no label is a buddy of these edits.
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

// The index is read before the append, so it is the position the new entry takes: the first call
// reads size 0 and then appends entry 0. The lambda looks the entry up in m_fontEdits at the time
// of the click, so it stays right as long as entries are only appended. The accessible name is
// left empty for the caller to set.
QLineEdit* TFormOpciones::addFontEdit(QWidget* parent, const QString& name,
                                      FontRecord FontValues::*font, FontChoiceKind kind) {
    const int index = static_cast<int>(m_fontEdits.size());
    QLineEdit* edit = choiceEdit(name, QString(), parent,
                                 [this, index] { chooseFontFor(m_fontEdits.at(index)); });
    edit->setMinimumWidth(kFontEditWidth);
    edit->setToolTip(QStringLiteral("Click or press Enter to choose the font"));
    m_fontEdits.append({edit, font, kind});
    return edit;
}

// Works like addFontEdit: the lambda finds the entry at the same index in m_colourEdits when it
// runs, and the edit gets a fixed width.
QLineEdit* TFormOpciones::addColourEdit(QWidget* parent, const QString& name,
                                        quint32 ColourValues::*colour) {
    const int index = static_cast<int>(m_colourEdits.size());
    QLineEdit* edit = choiceEdit(name, QString(), parent,
                                 [this, index] { chooseColourFor(m_colourEdits.at(index)); });
    edit->setFixedWidth(kColourEditWidth);
    edit->setToolTip(QStringLiteral("Click or press Enter to choose the colour"));
    m_colourEdits.append({edit, colour});
    return edit;
}

// Fonts is tab 0 and Colours tab 1; the appearance reset button sits below both tabs, outside
// them.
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
    // Each row gives the edit and label names, the caption, the FontValues member the edit stands
    // for and the kind of font choice passed with it to addFontEdit.
    struct Row {
        const char* edit;
        const char* label;
        const char* caption;
        FontRecord FontValues::*font;
        FontChoiceKind kind;
    };
    // Rows are created through addFontEdit in table order, so m_fontEdits follows the order of
    // these two tables, screen rows first.
    const auto addRows = [&](QGroupBox* box, std::initializer_list<Row> rows) {
        auto* form = new QFormLayout(box);
        for (const Row& r : rows) {
            QLineEdit* edit = addFontEdit(box, QString::fromLatin1(r.edit), r.font, r.kind);
            QLabel* caption =
                label(QString::fromLatin1(r.label), QString::fromUtf8(r.caption), box, edit);
            // The accessible name is the caption without & and without its last character: "Data
            // &grids:" becomes "Data grids" plus " font", giving "Data grids font". Every caption
            // here ends in a colon, which is what chopped(1) drops.
            edit->setAccessibleName(caption->text().remove(QLatin1Char('&')).chopped(1) +
                                    QStringLiteral(" font"));
            form->addRow(caption, edit);
        }
    };
    using F = FontValues;
    using K = FontChoiceKind;
    QGroupBox* screen =
        groupBox(QStringLiteral("gbFuentesPantalla"), QStringLiteral(" Screen fonts "), fonts);
    // Six screen fonts; only the enlarged memo fields use NoEffects, the rest Full.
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
    // Two printer fonts; the general report font is the only one of kind Report.
    addRows(printer, {{"edFontMemoImp", "LblFontMemoImp",
                       "Notes fields in rep&orts:", &F::reportNotes, K::Full},
                      {"edFontImp", "LblFontImp", "Reports in genera&l:", &F::reports, K::Report}});

    // Both font buttons share one row below the printer group.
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
    // The highlighted text row must stay first: m_colourEdits is appended to only by
    // addColourEdit, which only this loop calls, so constFirst below is this row's edit.
    for (const Row& r : {Row{"edColorTextoResaltado", "LblColorTextoResaltado",
                             "Important &text:", &C::highlightedText},
                         Row{"edColorGrids", "LblColorGrids", "Data &grids:", &C::grids},
                         Row{"edColorEspecialGrids", "LblColorEspecialGrids",
                             "&Special grid columns:", &C::specialColumns},
                         Row{"edColorCamposConFoco", "LblColorCamposConFoco",
                             "&Focused editing fields:", &C::focusedField},
                         Row{"edColorControlesInfo", "LblColorControlesInfo",
                             "&Information fields:", &C::informationFields}}) {
        QLineEdit* edit = addColourEdit(box, QString::fromLatin1(r.edit), r.colour);
        QLabel* caption =
            label(QString::fromLatin1(r.label), QString::fromUtf8(r.caption), box, edit);
        // "Important &text:" gives "Important text" plus " colour", that is "Important text
        // colour".
        edit->setAccessibleName(caption->text().remove(QLatin1Char('&')).chopped(1) +
                                QStringLiteral(" colour"));
        form->addRow(caption, edit);
    }
    // Kept apart from the list so that this one colour edit can be reached directly.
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
    // The backup folder can be typed, up to kBackupFolderMaxChars characters, or chosen with the
    // browse button.
    m_backupFolder = lineEdit(QStringLiteral("edDirBackup"), folders, kBackupFolderMaxChars);
    m_backupFolder->setMinimumWidth(360);
    QLabel* backup = label(QStringLiteral("LblDirBackup"), QStringLiteral("&Backup folder:"),
                           folders, m_backupFolder);
    // The callback runs BtnBuscarDirBackupClick. findChild searches every descendant of the
    // folders page for a tool button of that name; when none is found the pointer stays null and
    // no accessible name is set.
    QHBoxLayout* backupRow =
        browseRow(m_backupFolder, QStringLiteral("BtnBuscarDirBackup"),
                  QStringLiteral("Select a directory"), [this] { BtnBuscarDirBackupClick(); });
    m_browseBackupFolder = folders->findChild<QToolButton*>(QStringLiteral("BtnBuscarDirBackup"));
    if (m_browseBackupFolder)
        m_browseBackupFolder->setAccessibleName(QStringLiteral("Select a directory"));

    // 32767 is QLineEdit's own default length. The edit is read-only and shows the folder
    // Directorio_Bases_Datos returns, with the platform's separators.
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
    // Ids 0 to 2 follow the caption order: applications menu only, every session start, and
    // session start if it was running when the session ended.
    m_startMode = radioGroup(
        mode,
        {QStringLiteral("Only when &run from the applications menu"),
         QStringLiteral("&Every time the desktop session starts"),
         QStringLiteral("When the session starts, &if the program was running when it ended")});

    m_backupReminder = checkBox(QStringLiteral("chbAvisarBackup"),
                                QStringLiteral("Remind me to make a &backup after"), startup);
    // QSpinBox clamps any value to the range kMinBackupDays to kMaxBackupDays. The days label has
    // no buddy, so the accessible name describes the spin box instead.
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
    // A short alias for the group, which parents every control below.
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
    // at(0) is the text before the minute edit and at(1) the text after it, as the row below
    // places them.
    m_navigatorMinutesLabels = {label(QStringLiteral("LblMinutosClavePasswords"),
                                      QStringLiteral("and before a copy in it after"), g),
                                label(QStringLiteral("LblMinutosPasswords"),
                                      QStringLiteral("minutes since its last access"), g)};
    m_askForFields = checkBox(QStringLiteral("chbPasswordCampos"),
                              QStringLiteral("Before using con&fidential fields"), g);
    m_fieldsMinutes =
        minutesEdit(QStringLiteral("edMinutosClaveCampos"),
                    QStringLiteral("Minutes before confidential fields ask again"), g);
    // The same pattern for confidential fields: at(0) before the edit, at(1) after it.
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
    // The two minute rows are indented under the check box they follow.
    groupLayout->addLayout(
        row({m_navigatorMinutesLabels.at(0), m_navigatorMinutes, m_navigatorMinutesLabels.at(1)},
            kIndent));
    groupLayout->addWidget(m_askForFields);
    groupLayout->addLayout(
        row({m_fieldsMinutesLabels.at(0), m_fieldsMinutes, m_fieldsMinutesLabels.at(1)}, kIndent));
    groupLayout->addSpacing(6);
    // The idle-lock row is not indented: its check box starts the row, followed by its minute edit
    // and label.
    groupLayout->addLayout(row({m_idleLock, m_idleLockMinutes, m_idleLockLabel}));

    // The state label is created empty and the password button without a caption; both carry
    // kDynamicTextProperty, and the label wraps long text.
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

} // namespace tovik
