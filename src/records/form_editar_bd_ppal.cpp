/*
 * Edits, adds, deletes or shows one record of the main data set in a modal dialog that is built
 * and wired once, then reused for each call. Editar_Registro picks the mode and its data set: in
 * View the open main query as it stands, otherwise the live query, reopened and placed on the main
 * query's current Id. It then holds back the main query's afterScroll, calls edit() or insert(),
 * and runs exec(). Controls write into the record through writeValue, which m_loading blocks while
 * a record is being loaded into them. endCall runs on every path: it cancels anything not posted,
 * closes the live query, and hands afterScroll back to the main query.
 */
#include "records/form_editar_bd_ppal.h"

#include "data/catalogue.h"
#include "data/memo_controls.h"
#include "data/modulo_datos.h"
#include "data/record_lifecycle.h"
#include "engine/engine_codes.h"
#include "engine/query.h"
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "options/translation.h"
#include "records/document_preview.h"
#include "records/grid_memo.h"
#include "records/lookup_modules.h"
#include "security/form_generador_passwords.h"
#include "shell/control_helpers.h"
#include "shell/dialog_look.h"
#include "shell/form_comun.h"
#include "shell/form_comun_info.h"
#include "shell/picture_storage.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"
#include "util/record_questions.h"
#include "util/system_services.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tovik {

namespace {

// Shown when Edit or Delete cannot find the main query's current Id in the reopened live query.
const QString kRecordDeleted =
    QStringLiteral("The record you are trying to access has been deleted");

// Failures the data layer has already shown need no second message.
void reportUnlessShown(const Failure& failure, const QString& sentence) {
    // Any other code is reported with the sentence as given.
    if (failure.code != engine::kDroppedQuietly)
        reportFailure(failure, sentence);
}

// Builds one pattern per format QImageReader can read; for example, "png" and "jpg" give "Pictures
// (*.png *.jpg);;All files (*)".
QString pictureFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

// The constructor stores this in chooseImageFile; browsePicture does nothing while that member is
// empty.
QString openPictureFile(QWidget* parent, const QString& title, const QString& folder,
                        const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

// Offers JPEG first because exportPicture suggests "image.jpg" as the name.
QString savePictureFile(QWidget* parent, const QString& title, const QString& suggested) {
    return QFileDialog::getSaveFileName(parent, title, suggested,
                                        QStringLiteral("JPEG pictures (*.jpg);;All files (*)"));
}

// parent must not be null, since the icon comes from its style. The hint serves as both tooltip
// and accessible name.
QToolButton* toolButton(const QString& name, QStyle::StandardPixmap icon, const QString& hint,
                        QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    return button;
}

// With autoDefault off, a focused button does not take over Enter, so Enter stays with the button
// marked default (OK).
QPushButton* pushButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The hooks for groups, the password generator and the file choosers start with these defaults.
// Per-call state is set in Editar_Registro, not here.
TFormEditarBdPpal::TFormEditarBdPpal(TFormModuloDatos& module, QWidget* parent)
    : QDialog(parent)
    , tFormBase(this)
    , newGroup(Nuevo_Grupo_Desde_Lookup)
    , openGroups(openGroupsModule)
    , generatePassword([](QWidget* parent) { return Generar_Password(parent); })
    , chooseImageFile(openPictureFile)
    , chooseExportFile(savePictureFile)
    , m_module(module) {
    setObjectName(QStringLiteral("FormEditarBdPpal"));
    setProperty(kDynamicTextProperty, true); // the caption says what the call does
    // A placeholder caption; prepareWindow sets the real one for each call's mode and copy flag.
    setWindowTitle(editorCaption(EditorMode::Edit, false, FunctionMain));
    buildWindow();
    wireControls();
}

// If the dialog is destroyed in the middle of a call, endCall still closes the live query and
// gives the main query back its afterScroll.
TFormEditarBdPpal::~TFormEditarBdPpal() {
    if (m_data)
        endCall();
}

// ---------------------------------------------------------------------------------------------
// Building

void TFormEditarBdPpal::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    tbPpal = new QToolBar(this);
    tbPpal->setObjectName(QStringLiteral("tbPpal"));
    tbPpal->setAccessibleName(QStringLiteral("Record navigation"));
    DbNav = new QWidget(tbPpal);
    DbNav->setObjectName(QStringLiteral("DbNav"));
    auto* nav = new QHBoxLayout(DbNav);
    nav->setContentsMargins(0, 0, 0, 0);
    // Row i of this table pairs with moves[i]. Both must keep the order first, prior, next, last.
    const struct {
        const char* name;
        QStyle::StandardPixmap icon;
        const char* hint;
        QKeySequence key;
    } steps[] = {
        {"DbNavFirst", QStyle::SP_MediaSkipBackward, "First record",
         QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {"DbNavPrior", QStyle::SP_MediaSeekBackward, "Previous record",
         QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {"DbNavNext", QStyle::SP_MediaSeekForward, "Next record",
         QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {"DbNavLast", QStyle::SP_MediaSkipForward, "Last record",
         QKeySequence(Qt::CTRL | Qt::Key_End)},
    };
    // The lambdas capture nothing, so they convert to plain function pointers that navigate can
    // take.
    void (*moves[])(engine::DataSet&) = {
        [](engine::DataSet& d) { d.first(); }, [](engine::DataSet& d) { d.prior(); },
        [](engine::DataSet& d) { d.next(); }, [](engine::DataSet& d) { d.last(); }};
    for (int i = 0; i < 4; ++i) {
        QToolButton* button = toolButton(QString::fromLatin1(steps[i].name), steps[i].icon,
                                         QString::fromLatin1(steps[i].hint), DbNav);
        button->setShortcut(steps[i].key);
        const auto move = moves[i];
        // Each button sends its move to navigate, which ignores it outside View mode.
        connect(button, &QToolButton::clicked, this, [this, move] { navigate(move); });
        nav->addWidget(button);
    }
    tbPpal->addWidget(DbNav);
    layout->addWidget(tbPpal);

    // The tab order matters: updateImageButtons casts the current index to an EditorPage, so
    // adding or reordering tabs changes that mapping.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->addTab(buildDataPage(), QStringLiteral("Data"));
    PageControl->addTab(buildNotesPage(), QStringLiteral("Notes"));
    PageControl->addTab(buildDocumentPage(), QStringLiteral("Document"));
    PageControl->addTab(buildImagePage(), QStringLiteral("Image"));
    layout->addWidget(PageControl, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BtnAceptar = pushButton(QStringLiteral("BtnAceptar"), QStringLiteral("&OK"), this);
    BtnAceptar->setDefault(true);
    BtnCancelar = pushButton(QStringLiteral("BtnCancelar"), QStringLiteral("&Cancel"), this);
    buttons->addWidget(BtnAceptar);
    buttons->addWidget(BtnCancelar);
    layout->addLayout(buttons);
    resize(640, 480);
}

// Read-only copies of the name, one on each page other than Data; showName keeps them in step with
// edNombre.
QLineEdit* TFormEditarBdPpal::nameCopy(const QString& objectName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setReadOnly(true);
    edit->setAccessibleName(QStringLiteral("Name"));
    return edit;
}

QWidget* TFormEditarBdPpal::buildDataPage() {
    tsDatos = new QWidget;
    tsDatos->setObjectName(QStringLiteral("tsDatos"));
    auto* layout = new QVBoxLayout(tsDatos);
    auto* form = new QFormLayout;
    edNombre = new QLineEdit(tsDatos);
    edNombre->setObjectName(QStringLiteral("edNombre"));
    edNombre->setMaxLength(100);
    auto* nameLabel = new QLabel(QStringLiteral("&Name"), tsDatos);
    nameLabel->setObjectName(QStringLiteral("LblNombre"));
    nameLabel->setBuddy(edNombre);
    form->addRow(nameLabel, edNombre);

    auto* groupRow = new QHBoxLayout;
    luGrupo = new QComboBox(tsDatos);
    luGrupo->setObjectName(QStringLiteral("luGrupo"));
    // Because of NoInsert, typed text never becomes a list item by itself; commitTypedGroup
    // decides what to do with it.
    luGrupo->setEditable(true);
    luGrupo->setInsertPolicy(QComboBox::NoInsert);
    luGrupo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    luGrupo->setAccessibleName(QStringLiteral("Group"));
    BtnLimpiarGrupo = toolButton(QStringLiteral("BtnLimpiarGrupo"), QStyle::SP_LineEditClearButton,
                                 QStringLiteral("Clear the content of the field"), tsDatos);
    BtnGrupos = toolButton(QStringLiteral("BtnGrupos"), QStyle::SP_DirIcon,
                           QStringLiteral("Groups"), tsDatos);
    groupRow->addWidget(luGrupo, 1);
    groupRow->addWidget(BtnLimpiarGrupo);
    groupRow->addWidget(BtnGrupos);
    auto* groupLabel = new QLabel(QStringLiteral("&Group"), tsDatos);
    groupLabel->setObjectName(QStringLiteral("LblGrupo"));
    groupLabel->setBuddy(luGrupo);
    form->addRow(groupLabel, groupRow);
    layout->addLayout(form);

    PanelPasswords = new QWidget(tsDatos);
    PanelPasswords->setObjectName(QStringLiteral("PanelPasswords"));
    // StrongFocus lets the label's buddy focus the panel; prepareWindow then forwards that focus
    // to the grid.
    PanelPasswords->setFocusPolicy(Qt::StrongFocus);
    PanelPasswords->setAccessibleName(QStringLiteral("Internet addresses with password"));
    auto* panelLayout = new QVBoxLayout(PanelPasswords);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* sitesLabel = new QLabel(QStringLiteral("&Internet addresses with password"), tsDatos);
    sitesLabel->setObjectName(QStringLiteral("LblPasswords"));
    sitesLabel->setBuddy(PanelPasswords);
    layout->addWidget(sitesLabel);
    layout->addWidget(PanelPasswords, 1);

    auto* generatorRow = new QHBoxLayout;
    BtnGenerador =
        pushButton(QStringLiteral("BtnGenerador"), QStringLiteral("Password &generator"), tsDatos);
    generatorRow->addWidget(BtnGenerador);
    generatorRow->addStretch(1);
    layout->addLayout(generatorRow);
    return tsDatos;
}

QWidget* TFormEditarBdPpal::buildNotesPage() {
    tsNotas = new QWidget;
    tsNotas->setObjectName(QStringLiteral("tsNotas"));
    auto* layout = new QVBoxLayout(tsNotas);
    edNombreNotas = nameCopy(QStringLiteral("edNombreNotas"), tsNotas);
    layout->addWidget(edNombreNotas);
    mNotas = new QPlainTextEdit(tsNotas);
    mNotas->setObjectName(QStringLiteral("mNotas"));
    mNotas->setAccessibleName(QStringLiteral("Notes"));
    layout->addWidget(mNotas, 1);
    return tsNotas;
}

QWidget* TFormEditarBdPpal::buildDocumentPage() {
    tsDocRTF = new QWidget;
    tsDocRTF->setObjectName(QStringLiteral("tsDocRTF"));
    auto* layout = new QVBoxLayout(tsDocRTF);
    edNombreRtf = nameCopy(QStringLiteral("edNombreRtf"), tsDocRTF);
    layout->addWidget(edNombreRtf);
    // Shown as text only: the document is not edited from here.
    mDocRtf = new QTextEdit(tsDocRTF);
    mDocRtf->setObjectName(QStringLiteral("mDocRtf"));
    mDocRtf->setReadOnly(true);
    // The document is shown as plain text produced by documentPlainText, so rich text is not
    // accepted here.
    mDocRtf->setAcceptRichText(false);
    mDocRtf->setAccessibleName(QStringLiteral("Document"));
    layout->addWidget(mDocRtf, 1);
    return tsDocRTF;
}

QWidget* TFormEditarBdPpal::buildImagePage() {
    tsImagen = new QWidget;
    tsImagen->setObjectName(QStringLiteral("tsImagen"));
    auto* layout = new QVBoxLayout(tsImagen);
    edNombreImagen = nameCopy(QStringLiteral("edNombreImagen"), tsImagen);
    layout->addWidget(edNombreImagen);
    ScrollBoxImagen = new QScrollArea(tsImagen);
    ScrollBoxImagen->setObjectName(QStringLiteral("ScrollBoxImagen"));
    ScrollBoxImagen->setAlignment(Qt::AlignCenter);
    Imagen = new QLabel;
    Imagen->setObjectName(QStringLiteral("Imagen"));
    Imagen->setAccessibleName(QStringLiteral("Image"));
    Imagen->setAlignment(Qt::AlignCenter);
    ScrollBoxImagen->setWidget(Imagen);
    // The label fills the viewport and is centred, so a small picture sits in the middle and a
    // large one scrolls.
    ScrollBoxImagen->setWidgetResizable(true);
    layout->addWidget(ScrollBoxImagen, 1);
    auto* row = new QHBoxLayout;
    BtnBuscarImg =
        pushButton(QStringLiteral("BtnBuscarImg"), QStringLiteral("&Browse..."), tsImagen);
    BtnBuscarImg->setToolTip(QStringLiteral("Select an image"));
    BtnLimpiarImg =
        pushButton(QStringLiteral("BtnLimpiarImg"), QStringLiteral("&Delete"), tsImagen);
    BtnExportarImg =
        pushButton(QStringLiteral("BtnExportarImg"), QStringLiteral("E&xport..."), tsImagen);
    LblNumBytesImg = new QLabel(tsImagen);
    LblNumBytesImg->setObjectName(QStringLiteral("LblNumBytesImg"));
    row->addWidget(BtnBuscarImg);
    row->addWidget(BtnLimpiarImg);
    row->addWidget(BtnExportarImg);
    row->addWidget(LblNumBytesImg, 1);
    layout->addLayout(row);
    return tsImagen;
}

void TFormEditarBdPpal::wireControls() {
    // textEdited fires only for user edits, so setText in Actualizar_Vista does not write the name
    // back into the record.
    connect(edNombre, &QLineEdit::textEdited, this, [this](const QString& text) {
        writeValue(QStringLiteral("sNombre"), text);
        showName(text);
    });
    // textChanged also fires on setPlainText; writeValue's m_loading check keeps that from writing
    // back while a record loads.
    connect(mNotas, &QPlainTextEdit::textChanged, this,
            [this] { writeValue(QStringLiteral("mNotas"), mNotas->toPlainText()); });
    // activated fires only when the user picks an item, not when showGroup sets the index.
    connect(luGrupo, &QComboBox::activated, this,
            [this](int index) { setGroup(luGrupo->itemData(index)); });
    // Typed group names are handled when editing ends, not on each keystroke.
    connect(luGrupo->lineEdit(), &QLineEdit::editingFinished, this,
            &TFormEditarBdPpal::commitTypedGroup);
    connect(BtnLimpiarGrupo, &QToolButton::clicked, this, &TFormEditarBdPpal::clearGroup);
    connect(BtnGrupos, &QToolButton::clicked, this, &TFormEditarBdPpal::openGroupsWindow);
    connect(BtnGenerador, &QPushButton::clicked, this, [this] {
        if (generatePassword)
            generatePassword(this);
    });
    connect(BtnBuscarImg, &QPushButton::clicked, this, &TFormEditarBdPpal::browsePicture);
    connect(BtnLimpiarImg, &QPushButton::clicked, this, &TFormEditarBdPpal::clearPicture);
    connect(BtnExportarImg, &QPushButton::clicked, this, &TFormEditarBdPpal::exportPicture);
    connect(PageControl, &QTabWidget::currentChanged, this, &TFormEditarBdPpal::pageChanged);
    // OK goes through accepted so the record can be saved or deleted first. Cancel goes to reject,
    // which ends in done, where changes are asked about.
    connect(BtnAceptar, &QPushButton::clicked, this, &TFormEditarBdPpal::accepted);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// ---------------------------------------------------------------------------------------------
// A call

bool TFormEditarBdPpal::Editar_Registro(int modeNumber, bool copy) {
    // Fails on an unknown mode number or while a call is already running (m_data set), so calls
    // cannot nest.
    const std::optional<EditorMode> mode = editorMode(modeNumber);
    if (!mode || m_data)
        return false;
    m_mode = *mode;
    // The copy flag counts only when adding. With Add and copy, prepareData starts from the
    // current record.
    m_copy = copy && m_mode == EditorMode::Add;
    m_sourceId = 0;
    m_savedId = 0;
    m_closing = false;
    m_data = prepareData(modeNumber);
    if (!m_data)
        return false;
    // The records window follows the record itself once the call is over.
    m_heldScroll = std::exchange(m_module.QryPpal.afterScroll, {});

    bool ok = false;
    // When the option to view a record before deletion is off, a Delete call deletes at once and
    // never shows the window.
    if (m_mode == EditorMode::Delete && !optionsRecord().get(opt::fVerRegBorrar)) {
        ok = deleteRecord();
    } else if (auto started = startChanges(); !started) {
        reportUnlessShown(started.failure(), QStringLiteral("An error occurred editing a record."));
    } else {
        prepareWindow();
        // The result is true only when the dialog ends with Accepted, which accepted() gives only
        // after a successful save or delete.
        ok = exec() == QDialog::Accepted;
        QCoreApplication::processEvents();
    }
    // Runs on every path, including after failures, so the live query and afterScroll are always
    // put back.
    endCall();
    return ok;
}

// Returns null when no record can be worked on; Editar_Registro then fails without showing
// anything.
engine::DataSet* TFormEditarBdPpal::prepareData(int modeNumber) {
    engine::Query& main = m_module.QryPpal;
    // View works on the main query as it is, with no copy.
    if (m_mode == EditorMode::View)
        return main.isOpen() ? &main : nullptr;
    engine::Query& live = m_module.QryPpalVivo;
    live.close();
    m_module.Copiar_Query_Funcion(FunctionMain, modeNumber, live);
    if (auto opened = live.open(); !opened) {
        reportUnlessShown(opened.failure(), QStringLiteral("An error occurred editing a record."));
        return nullptr;
    }
    // Edit, Delete and a copying Add need the main query's current record; a plain Add works on
    // the freshly opened live query.
    const bool onCurrent = m_mode != EditorMode::Add || m_copy;
    if (!onCurrent)
        return &live;
    // A closed or empty main query gives a null Id, which counts as not found.
    const QVariant id = main.isOpen() && !main.isEmpty() ? main.value(u"Id") : QVariant();
    const bool found = !id.isNull() && live.locate(QStringLiteral("Id"), {id});
    // When the source of a copy is found, the new row is appended with its values, and its Id is
    // kept for duplicating the blobs later. When it is not found, the call goes on as a plain add.
    if (m_mode == EditorMode::Add) {
        if (found) {
            live.copyOnAppend = true;
            m_sourceId = id.toLongLong();
        }
        return &live;
    }
    // For Edit and Delete, a record that is missing from the live query ends the call with a
    // warning.
    if (!found) {
        live.close();
        Mostrar_Aviso(QString(), kRecordDeleted, MessageKind::Warning);
        return nullptr;
    }
    return &live;
}

// Edit puts the record into edit state and Add appends a row; View and Delete change nothing.
Result<void> TFormEditarBdPpal::startChanges() {
    if (m_mode == EditorMode::Edit) {
        if (auto edited = m_data->edit(); !edited)
            return edited;
    } else if (m_mode == EditorMode::Add) {
        if (auto inserted = m_data->insert(); !inserted)
            return inserted;
        PageControl->setCurrentWidget(tsDatos);
    }
    // The baseline is taken after edit() or insert(), so values already copied into a new row
    // count as the starting point for recordChanged.
    m_valuesAtStart = currentValues();
    return {};
}

void TFormEditarBdPpal::prepareWindow() {
    setWindowTitle(editorCaption(m_mode, m_copy, FunctionMain));
    // OK starts enabled only for Delete; in editing modes Actualizar_Boton_Aceptar enables it once
    // the name allows it.
    BtnAceptar->setEnabled(m_mode == EditorMode::Delete);
    const bool view = m_mode == EditorMode::View;
    // Record navigation works only in View; the other modes stay on one record.
    tbPpal->setEnabled(view);
    DbNav->setEnabled(view);

    GridMemoSetup setup = siteListSetup();
    setup.font = qtFont(optionsRecord().get(opt::rFontEdicion), font());
    setup.changed = [this] { Actualizar_Boton_Aceptar(); };
    setup.widthsSlot = opt::BlockField{opt::recordEditor.offset, 44};
    // A fresh grid memo is built over this call's data set each time; endCall destroys it.
    m_gridMemo = std::make_unique<tGridMemo>(PanelPasswords, *m_data, std::move(setup));
    if (QWidget* grid = m_gridMemo->window()) {
        PanelPasswords->layout()->addWidget(grid);
        // Focus sent to the panel goes to the inner grid when there is one, otherwise to the grid
        // memo's window.
        PanelPasswords->setFocusProxy(m_gridMemo->grid() ? static_cast<QWidget*>(m_gridMemo->grid())
                                                         : grid);
    }
    Preparar_Memo({mNotas, m_data, QStringLiteral("mNotas"), FunctionMain});
    // In View, each move of the data set reloads the controls; endCall removes this hook.
    if (view)
        m_data->afterScroll = [this](engine::DataSet&) { Actualizar_Vista(); };
    // Find, repeat find and locate keys work while the records are browsed.
    if (TFormComun* common = TFormComun::current())
        common->Instalar_Teclas(this, view);
    // Groups are reloaded before Actualizar_Vista so that showGroup can find the record's group in
    // the list.
    reloadGroups();
    Actualizar_Vista();
    applyLook();
    if (editsRecord(m_mode) && PageControl->currentWidget() == tsDatos)
        edNombre->setFocus();
    else if (editsRecord(m_mode) && PageControl->currentWidget() == tsDocRTF)
        mDocRtf->setFocus();
    else
        BtnCancelar->setFocus();
    updateImageButtons();
    // Set last, so the Actualizar_Vista above does not save the grid memo's list back into the
    // record.
    m_ready = true;
}

void TFormEditarBdPpal::applyLook() {
    const bool edits = editsRecord(m_mode);
    const int look = static_cast<int>(editorLook(m_mode));
    // Editable controls get mode 1 only when the mode edits the record, otherwise 0.
    for (QWidget* control : std::initializer_list<QWidget*>{edNombre, mNotas, luGrupo})
        Modo_Edicion_Control(control, edits ? 1 : 0, false);
    for (QWidget* button :
         std::initializer_list<QWidget*>{BtnGrupos, BtnLimpiarGrupo, BtnGenerador})
        button->setEnabled(edits);
    Colorear_Controles(PageControl, look);
    // The name copies and the document view always get mode 0.
    for (QWidget* copy :
         std::initializer_list<QWidget*>{edNombreNotas, edNombreRtf, edNombreImagen, mDocRtf})
        Modo_Edicion_Control(copy, 0, false);
}

// m_ready is cleared first, so nothing that runs during teardown saves the grid list.
void TFormEditarBdPpal::endCall() {
    m_ready = false;
    if (m_data) {
        if (m_mode == EditorMode::View)
            m_data->afterScroll = {};
        // Anything not posted is cancelled, which drops the changes when the dialog was cancelled.
        m_data->cancel();
    }
    // The grid memo goes before the data set it was built on is closed.
    m_gridMemo.reset();
    PanelPasswords->setFocusProxy(nullptr);
    if (TFormComun* common = TFormComun::current())
        common->Instalar_Teclas(this, false);
    engine::Query& live = m_module.QryPpalVivo;
    live.copyOnAppend = false;
    // Only the live query is closed; in View the main query stays open.
    if (m_data == &live)
        live.close();
    m_data = nullptr;
    m_valuesAtStart.clear();
    engine::Query& main = m_module.QryPpal;
    // The held afterScroll is handed back and fired once, so the records window catches up with
    // the main query's current row.
    main.afterScroll = std::exchange(m_heldScroll, {});
    if (main.afterScroll && main.isOpen())
        main.afterScroll(main);
}

// ---------------------------------------------------------------------------------------------
// The record in the controls

void TFormEditarBdPpal::Actualizar_Vista() {
    // Once done has started closing, the controls are no longer reloaded.
    if (!m_data || m_closing)
        return;
    // While set, control signals neither write into the record nor re-evaluate OK.
    m_loading = true;
    const QString name = m_data->value(u"sNombre").toString();
    edNombre->setText(name);
    showName(name);
    showGroup(m_data->value(u"pGrupo"));
    mNotas->setPlainText(m_data->value(u"mNotas").toString());
    mDocRtf->setPlainText(documentPlainText(m_data->value(u"mDocRtf").toString()));
    showImage();
    if (m_gridMemo)
        m_gridMemo->Cargar_Lista();
    updateImageButtons();
    updatePageMarkers();
    m_loading = false;
}

// Re-evaluating OK here makes typing or clearing the name enable or disable it at once.
void TFormEditarBdPpal::showName(const QString& name) {
    for (QLineEdit* copy : {edNombreNotas, edNombreRtf, edNombreImagen})
        copy->setText(name);
    Actualizar_Boton_Aceptar();
}

void TFormEditarBdPpal::showImage() {
    // Without a data set the picture and its size show as empty.
    const QByteArray bytes = m_data ? m_data->value(u"Imagen").toByteArray() : QByteArray();
    showStoredPicture(Imagen, nullptr, bytes);
    LblNumBytesImg->setText(QStringLiteral("  ") + pictureSizeText(bytes.size()));
}

void TFormEditarBdPpal::updateImageButtons() {
    const bool hasImage = m_data && !m_data->value(u"Imagen").toByteArray().isEmpty();
    // currentIndex is -1 when there are no tabs; it is clamped to 0 before the cast.
    const auto page = static_cast<EditorPage>(std::max(0, PageControl->currentIndex()));
    const EditorControls controls = editorControls(m_mode, page, hasImage);
    BtnBuscarImg->setEnabled(controls.browseImage);
    BtnLimpiarImg->setEnabled(controls.clearImage);
    BtnExportarImg->setEnabled(controls.exportImage);
}

void TFormEditarBdPpal::updatePageMarkers() {
    if (!m_data)
        return;
    // Once the window is ready, the grid memo's Guardar_Lista runs before the markers are set, so
    // the mPasswords marker is computed after it.
    if (m_ready && m_gridMemo)
        m_gridMemo->Guardar_Lista();
    Marcar_Pestana(m_data, PageControl, tsNotas, QStringLiteral("mNotas"));
    Marcar_Pestana(m_data, PageControl, tsDocRTF, QStringLiteral("mDocRtf"));
    Marcar_Pestana(m_data, PageControl, tsImagen, QStringLiteral("Imagen"));
    Marcar_Pestana(m_data, PageControl, tsDatos, QStringLiteral("mPasswords"));
}

void TFormEditarBdPpal::pageChanged() {
    updateImageButtons();
    updatePageMarkers();
}

// Writes only outside loading, with a data set, in a mode that edits. A failed write is reported
// and OK is still re-evaluated.
void TFormEditarBdPpal::writeValue(const QString& field, const QVariant& value) {
    if (m_loading || !m_data || !editsRecord(m_mode))
        return;
    if (auto written = m_data->setValue(field, value); !written)
        reportUnlessShown(written.failure(), QStringLiteral("An error occurred editing a record."));
    Actualizar_Boton_Aceptar();
}

// One value per field, in field order, so two snapshots line up for recordValuesChanged; empty
// without a data set.
QVariantList TFormEditarBdPpal::currentValues() const {
    QVariantList values;
    if (!m_data)
        return values;
    for (const auto& field : m_data->fields())
        values.append(m_data->value(field.name));
    return values;
}

bool TFormEditarBdPpal::recordChanged() const {
    return m_data && editsRecord(m_mode) && recordValuesChanged(m_valuesAtStart, currentValues());
}

// In modes that do not edit, the button keeps the state prepareWindow gave it.
void TFormEditarBdPpal::Actualizar_Boton_Aceptar() {
    // Showing the record is no change to it.
    if (!m_loading && editsRecord(m_mode))
        BtnAceptar->setEnabled(okButtonEnabled(m_mode, edNombre->text()));
}

// ---------------------------------------------------------------------------------------------
// Groups

void TFormEditarBdPpal::reloadGroups() {
    // The previous m_loading is restored rather than set to false, so a reload inside another load
    // leaves the flag as it was.
    const bool loading = std::exchange(m_loading, true);
    luGrupo->clear();
    engine::Query groups(m_module.DbBds);
    // Lists the groups of FunctionGroups by name. Each item's text is the name and its data is the
    // Id, which showGroup and setGroup match against pGrupo.
    groups.setSql(QStringLiteral("select Id, sNombre from %1 where pFuncion = %2 order by sNombre")
                      .arg(kBdGrupos)
                      .arg(FunctionGroups));
    // When the query fails the list stays empty, so every record shows a blank group.
    if (auto opened = groups.open(); !opened) {
        reportUnlessShown(opened.failure(), QStringLiteral("The groups could not be read."));
    } else {
        const int id = groups.fieldIndex(u"Id");
        const int name = groups.fieldIndex(u"sNombre");
        for (int row = 0; row < groups.recordCount(); ++row)
            luGrupo->addItem(groups.valueAt(row, name).toString(), groups.valueAt(row, id));
    }
    m_loading = loading;
}

void TFormEditarBdPpal::showGroup(const QVariant& id) {
    const bool loading = std::exchange(m_loading, true);
    // A null Id, or an Id not in the list, leaves no item selected and clears the text, so
    // leftover typing is not shown.
    const int index = id.isNull() ? -1 : luGrupo->findData(id.toLongLong());
    luGrupo->setCurrentIndex(index);
    if (index < 0)
        luGrupo->setEditText(QString());
    m_loading = loading;
}

void TFormEditarBdPpal::setGroup(const QVariant& id) {
    if (m_loading || !editsRecord(m_mode))
        return;
    // Null stays null; any other Id is stored as a 64-bit integer.
    writeValue(QStringLiteral("pGrupo"), id.isNull() ? QVariant() : QVariant(id.toLongLong()));
    showGroup(id);
}

void TFormEditarBdPpal::commitTypedGroup() {
    // m_askingGroup stops the second editingFinished that fires when the group editor takes the
    // focus.
    if (m_loading || m_askingGroup || !m_data || !editsRecord(m_mode))
        return;
    const QString typed = luGrupo->currentText().trimmed();
    if (typed.isEmpty()) {
        setGroup(QVariant());
        return;
    }
    // MatchFixedString ignores case, so typing "work" selects an existing "Work" instead of
    // creating a group.
    const int known = luGrupo->findText(typed, Qt::MatchFixedString);
    if (known >= 0) {
        setGroup(luGrupo->itemData(known));
        return;
    }
    // The group editor takes the focus, which ends the editing of this combo once more.
    m_askingGroup = true;
    // newGroup returns the new Id, or nothing when no group was added; without the hook nothing is
    // added.
    const std::optional<qint64> added =
        newGroup ? newGroup(m_module, this, typed, FunctionGroups) : std::nullopt;
    m_askingGroup = false;
    if (!added) {
        // No group was added, so the combo goes back to the record's stored group.
        showGroup(m_data->value(u"pGrupo"));
        return;
    }
    // The list is reloaded first, so showGroup can find the new Id.
    reloadGroups();
    setGroup(*added);
}

void TFormEditarBdPpal::clearGroup() {
    setGroup(QVariant());
    luGrupo->setFocus();
}

// The groups window may add, rename or remove groups, so the list is reloaded afterwards. A
// removed group shows as blank.
void TFormEditarBdPpal::openGroupsWindow() {
    if (openGroups)
        openGroups(m_module, this);
    reloadGroups();
    if (m_data)
        showGroup(m_data->value(u"pGrupo"));
}

// ---------------------------------------------------------------------------------------------
// Pictures

QString TFormEditarBdPpal::pictureFolder() const {
    // With fParamVentanas on, the folder is kept in the options; otherwise only in this window. A
    // missing or non-folder path falls back to the program directory.
    const QString remembered = optionsRecord().get(opt::fParamVentanas)
                                   ? optionsRecord().get(opt::sDirImagenes)
                                   : m_pictureFolder;
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    return Directorio_Programa();
}

void TFormEditarBdPpal::rememberPictureFolder(const QString& folder) {
    m_pictureFolder = folder;
    if (optionsRecord().get(opt::fParamVentanas))
        optionsRecord().set(opt::sDirImagenes, folder);
}

void TFormEditarBdPpal::browsePicture() {
    if (!m_data || !editsRecord(m_mode) || !chooseImageFile)
        return;
    const QString path =
        chooseImageFile(this, QStringLiteral("Select an image"), pictureFolder(), pictureFilter());
    if (path.isEmpty())
        return;
    // The folder is remembered even if reading the file then fails.
    rememberPictureFolder(QFileInfo(path).absolutePath());
    // Failures come back as a Failure and are always reported here, with no check for failures
    // already shown.
    const Result<QByteArray> bytes = pictureFileForStorage(path);
    if (!bytes) {
        reportFailure(bytes.failure(), QStringLiteral("Error reading a picture"));
        return;
    }
    writeValue(QStringLiteral("Imagen"), *bytes);
    showImage();
    updateImageButtons();
    updatePageMarkers();
}

void TFormEditarBdPpal::clearPicture() {
    if (!m_data || !editsRecord(m_mode))
        return;
    if (!Pedir_Confirmacion(QString(),
                            QStringLiteral("Do you want to delete the image from current record?"),
                            true))
        return;
    writeValue(QStringLiteral("Imagen"), QVariant());
    showImage();
    updateImageButtons();
    updatePageMarkers();
}

// Export has no mode check, so it also works while only viewing. With no picture stored it does
// nothing.
void TFormEditarBdPpal::exportPicture() {
    if (!m_data || !chooseExportFile)
        return;
    const QByteArray bytes = m_data->value(u"Imagen").toByteArray();
    if (bytes.isEmpty())
        return;
    const QString path =
        chooseExportFile(this, QStringLiteral("Export the image"),
                         QDir(pictureFolder()).filePath(QStringLiteral("image.jpg")));
    if (path.isEmpty())
        return;
    if (auto exported = exportPictureBytes(bytes, path); !exported)
        Mostrar_Aviso(QString(), exported.message(), MessageKind::Error);
}

// ---------------------------------------------------------------------------------------------
// OK, Cancel and deleting

void TFormEditarBdPpal::accepted() {
    // Moving the focus ends the editing of the control that had it.
    BtnAceptar->setFocus();
    // If the focus could not move to OK while the window is active, the last edit did not end, so
    // nothing is saved.
    if (isActiveWindow() && !BtnAceptar->hasFocus())
        return;
    switch (m_mode) {
    case EditorMode::View:
        accept();
        return;
    case EditorMode::Delete:
        if (deleteRecord())
            accept();
        return;
    case EditorMode::Edit:
    case EditorMode::Add:
        if (saveRecord())
            accept();
        return;
    }
}

bool TFormEditarBdPpal::saveRecord() {
    // A problem with the name shows a warning, brings the Data tab forward and puts the cursor in
    // the name.
    if (const auto problem = recordProblem(edNombre->text())) {
        Mostrar_Aviso(QStringLiteral("Warning"), *problem, MessageKind::Warning);
        PageControl->setCurrentWidget(tsDatos);
        edNombre->setFocus();
        return false;
    }
    // The site list is written into the record before post, so it is saved with it.
    if (m_gridMemo)
        m_gridMemo->Guardar_Lista();
    const bool adding = m_mode == EditorMode::Add;
    // Name and time are taken before post, for the fallback search in case the engine returns no
    // Id.
    const QString name = m_data->value(u"sNombre").toString();
    const QDateTime time = currentDateTime();
    if (auto posted = m_data->post(); !posted) {
        reportUnlessShown(posted.failure(),
                          QStringLiteral("The following error occurred writing to the database:"));
        return false;
    }
    // For Edit, posting is all there is to do.
    if (!adding)
        return true;
    // The engine reports the row it inserted; the search by name and time is only a fallback.
    m_savedId = m_data->lastInsertId();
    if (m_savedId <= 0)
        m_savedId = Localizar_Registro_Grabado(m_module, FunctionMain, name, time);
    // The attachments of the source record are copied to the new one. If that fails the record
    // stays saved and the call still succeeds.
    if (m_copy && m_sourceId > 0) {
        if (auto copied = Duplicar_Blobs(m_module, FunctionMain, m_sourceId, m_savedId); !copied)
            reportFailure(copied.failure(),
                          QStringLiteral("The attachments of the copied record could not be "
                                         "copied."));
    }
    return true;
}

// This also runs straight from Editar_Registro, without the window, when the record is not viewed
// before deletion.
bool TFormEditarBdPpal::deleteRecord() {
    const QString name = m_data->value(u"sNombre").toString();
    if (optionsRecord().get(opt::fConfirmarBorrar) && !Confirmar_Borrar_Registro(name))
        return false;
    // The Id is read before remove, since after that the data set no longer sits on the deleted
    // row.
    const qint64 id = m_data->value(u"Id").toLongLong();
    if (auto removed = m_data->remove(); !removed) {
        reportUnlessShown(removed.failure(),
                          QStringLiteral("An error occurred deleting a record."));
        return false;
    }
    // The blobs under the deleted Id are removed after the row; their result is not checked.
    Borrar_Blobs(m_module, FunctionMain, id);
    return true;
}

void TFormEditarBdPpal::navigate(void (*step)(engine::DataSet&)) {
    if (m_mode != EditorMode::View || !m_data)
        return;
    step(*m_data);
}

// Every close passes through here, whether OK, Cancel, Escape or the window's close button. Except
// on accept, the focus moves to Cancel to end any open edit, and then the user may be asked;
// answering no keeps the dialog open.
void TFormEditarBdPpal::done(int result) {
    if (!m_closing && result != QDialog::Accepted && isVisible()) {
        BtnCancelar->setFocus();
        const bool changed = recordChanged();
        if (closingNeedsQuestion(m_mode, changed, BtnAceptar->isEnabled()) &&
            !Confirmar_Cancelar_Cambios())
            return;
    }
    // From here on Actualizar_Vista skips its work until the next call clears m_closing.
    m_closing = true;
    m_ready = false;
    QDialog::done(result);
}

// Clears only m_ready, so the grid list is no longer saved by updatePageMarkers.
void TFormEditarBdPpal::closing() {
    m_ready = false;
}

} // namespace tovik
