/*
 * Runs a modal locate dialog: a text box, a read-only, single-selection grid over a live query, a
 * record counter, and OK and Cancel buttons. The constructor lays out and wires the controls, then
 * opens the query under the module filter and shows only the name column. Each edit restarts the
 * timer; TimerTimer then rebuilds the filter from the typed text, refreshes the query and updates
 * the count. OK, or a double click while OK is enabled, stores the key field of the current row
 * and accepts. Localizar_Registro builds a new dialog for each call and returns that key, or -1
 * when the dialog is cancelled.
 */
#include "records/form_localizar_registro.h"

#include "engine/data_set_model.h"
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "options/translation.h"
#include "shell/control_helpers.h"
#include "shell/dialog_look.h"
#include "util/colours.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace tovik {

TFormLocalizarRegistro::TFormLocalizarRegistro(engine::Database& database,
                                               const LocateRequest& request, QWidget* parent)
    : QDialog(parent)
    , tFormBase(this)
    , m_request(request)
    , m_query(database) {
    setObjectName(QStringLiteral("FormLocalizarRegistro"));
    setWindowTitle(locateCaption(request.pluralName));
    setProperty(kDynamicTextProperty, true); // the caption and the hint name the records
    setModal(true);
    m_query.objectName = QStringLiteral("Qry");
    m_query.requestLive = true;

    edTexto = new QLineEdit(this);
    edTexto->setObjectName(QStringLiteral("edTexto"));
    edTexto->setClearButtonEnabled(true);
    PanelNumReg = new QLabel(this);
    PanelNumReg->setObjectName(QStringLiteral("PanelNumReg"));
    PanelNumReg->setFrameShape(QFrame::StyledPanel);
    PanelNumReg->setFrameShadow(QFrame::Sunken);
    PanelNumReg->setAlignment(Qt::AlignCenter);
    PanelNumReg->setMinimumWidth(55);
    PanelNumReg->setProperty(kDynamicTextProperty, true);
    PanelNumReg->setAccessibleName(tr("Number of records listed"));
    PanelNumReg->setToolTip(tr("Number of records listed"));
    LblInfo = new QLabel(locateInfoText(request.nameLabel), this);
    LblInfo->setObjectName(QStringLiteral("LblInfo"));
    LblInfo->setWordWrap(true);
    LblInfo->setProperty(kDynamicTextProperty, true);
    GridDatos = new QTableView(this);
    GridDatos->setObjectName(QStringLiteral("GridDatos"));
    GridDatos->setAccessibleName(tr("Records found"));
    GridDatos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridDatos->setSelectionMode(QAbstractItemView::SingleSelection);
    GridDatos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridDatos->setAlternatingRowColors(true);
    GridDatos->verticalHeader()->hide();
    GridDatos->horizontalHeader()->setStretchLastSection(true);
    GridDatos->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    GridDatos->setMinimumSize(420, 300);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    // The timer repeats, but TimerTimer stops it first, so one pause in typing runs one search.
    // Because every edit restarts the interval, steady typing keeps putting the search off.
    Timer->setSingleShot(false);
    Timer->setInterval(locateDelay(request));

    BtnAceptar = dialogButton(QStringLiteral("BtnAceptar"), tr("&OK"), this);
    BtnAceptar->setDefault(true);
    BtnCancelar = dialogButton(QStringLiteral("BtnCancelar"), tr("Cancel"), this);

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(edTexto, 1);
    auto* recordsLabel = new QLabel(tr("Records"), this);
    recordsLabel->setObjectName(QStringLiteral("LblNumReg"));
    textRow->addSpacing(8);
    textRow->addWidget(recordsLabel);
    textRow->addWidget(PanelNumReg);
    auto* textLabel = new QLabel(tr("&Text to locate"), this);
    textLabel->setObjectName(QStringLiteral("LblTexto"));
    textLabel->setBuddy(edTexto);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnAceptar);
    buttons->addWidget(BtnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblInfo);
    layout->addWidget(textLabel);
    layout->addLayout(textRow);
    layout->addWidget(GridDatos, 1);
    layout->addLayout(buttons);

    edTexto->installEventFilter(this);
    // qOverload<> picks the no-argument start(), which restarts the interval from zero on each
    // change.
    connect(edTexto, &QLineEdit::textChanged, Timer, qOverload<>(&QTimer::start));
    connect(Timer, &QTimer::timeout, this, &TFormLocalizarRegistro::TimerTimer);
    // OK is enabled only while at least one record is listed, so a double click on an empty grid
    // does nothing.
    connect(GridDatos, &QAbstractItemView::doubleClicked, this, [this] {
        if (BtnAceptar->isEnabled())
            BtnAceptarClick();
    });
    connect(BtnAceptar, &QPushButton::clicked, this, &TFormLocalizarRegistro::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    // Runs last because it sets the grid's model and writes to PanelNumReg and BtnAceptar, which
    // must already exist.
    openQuery();
}

TFormLocalizarRegistro::~TFormLocalizarRegistro() {
    // The grid drops the model before the query closes. The model is a child of the dialog and is
    // deleted later, during QObject cleanup.
    GridDatos->setModel(nullptr);
    m_query.close();
}

void TFormLocalizarRegistro::openQuery() {
    m_query.setSql(locateSqlLines(m_request));
    const QString moduleFilter = locateModuleFilter(m_request);
    m_query.setFilter(moduleFilter);
    m_query.setFiltered(!moduleFilter.isEmpty());
    m_query.setDisplayLabel(m_request.nameField, m_request.nameLabel);
    // A failed open is reported but not fatal: the model is still created below, and showCount
    // shows 0 because the query is not open.
    if (auto opened = m_query.open(); !opened)
        reportFailure(opened.failure(), windowTitle());
    m_model = new engine::DataSetModel(m_query, this);
    GridDatos->setModel(m_model);
    // If the index is negative, every column is hidden, since no column equals it.
    const int nameColumn = m_query.fieldIndex(m_request.nameField);
    for (int column = 0; column < m_model->columnCount(); ++column)
        GridDatos->setColumnHidden(column, column != nameColumn);
    showCount();
}

void TFormLocalizarRegistro::showCount() {
    // OK is enabled only with at least one row. When nothing is current, the first row's name cell
    // is selected so that OK has a row to read; qMax keeps a negative field index at column 0.
    const int count = m_query.isOpen() ? m_query.recordCount() : 0;
    PanelNumReg->setText(QString::number(count));
    BtnAceptar->setEnabled(count > 0);
    if (count > 0 && !GridDatos->currentIndex().isValid()) {
        const int nameColumn = qMax(0, m_query.fieldIndex(m_request.nameField));
        GridDatos->setCurrentIndex(m_model->index(0, nameColumn));
    }
}

void TFormLocalizarRegistro::TimerTimer() {
    Timer->stop();
    const QString filter = locateFilter(m_request, edTexto->text());
    // An empty filter turns filtering off instead of applying an empty expression.
    m_query.setFilter(filter);
    m_query.setFiltered(!filter.isEmpty());
    // A query whose first open failed gets a fresh open on the next edit instead of a refresh.
    if (auto refreshed = m_query.isOpen() ? m_query.refresh() : m_query.open(); !refreshed)
        reportFailure(refreshed.failure(), windowTitle());
    showCount();
}

void TFormLocalizarRegistro::BtnAceptarClick() {
    if (!m_query.isOpen() || m_query.recordCount() <= 0)
        return;
    // With no current index, row() is -1 and qMax turns it into 0, so the first listed record is
    // chosen.
    const int row = qMax(0, GridDatos->currentIndex().row());
    m_key = m_query.valueAt(row, m_query.fieldIndex(m_request.keyField)).toLongLong();
    accept();
}

bool TFormLocalizarRegistro::eventFilter(QObject* watched, QEvent* event) {
    // The key is consumed only when there are records; otherwise Down goes on to the line edit as
    // usual.
    if (watched == edTexto && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && m_query.recordCount() > 0) {
        // Down leaves the text for the list, one row further on.
        GridDatos->setFocus();
        const QModelIndex current = GridDatos->currentIndex();
        // The row is clamped to the last record. With 3 records and row 2 current, min(3, 2) keeps
        // row 2; with no current row, row 0 is chosen. An invalid index has column -1, which qMax
        // turns into 0.
        const int next = qMin(current.isValid() ? current.row() + 1 : 0, m_query.recordCount() - 1);
        GridDatos->setCurrentIndex(m_model->index(next, qMax(0, current.column())));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormLocalizarRegistro::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every show, so typing always starts in the text box.
    edTexto->setFocus();
}

void TFormLocalizarRegistro::Aplicar_Apariencia() {
    tFormBase::Aplicar_Apariencia();
    const OptionsRecord& options = optionsRecord();
    // Bold is applied either way, but the colour only when one is set. Both Text and WindowText
    // are set because the grid paints its cells with Text and the label paints with WindowText.
    const bool bold = options.get(opt::fGridsBold);
    const Colour colour = options.get(opt::cTextoResaltado);
    for (QWidget* control : std::initializer_list<QWidget*>{GridDatos, PanelNumReg}) {
        QFont font = control->font();
        font.setBold(bold);
        control->setFont(font);
        if (colour == opt::kNoColour)
            continue;
        QPalette palette = control->palette();
        const QColor shown = qColor(colour);
        palette.setColor(QPalette::Text, shown);
        palette.setColor(QPalette::WindowText, shown);
        control->setPalette(palette);
    }
}

qint64 Localizar_Registro(engine::Database& database, const LocateRequest& request,
                          QWidget* parent) {
    // A dialog on the stack, so every call starts with an empty text box and a freshly opened
    // query.
    TFormLocalizarRegistro dialog(database, request, parent);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return dialog.chosenKey();
}

} // namespace tovik
