/*
 * Runs a modal search for a text in one field or in all searchable fields of a data set, following
 * the grid's shown row order when the grid holds every row. Buscar_Texto refills the field list
 * only when the data set or its fields changed, resets the progress bar and the result flags, then
 * runs exec(). BtnAceptarClick builds a SearchRequest from the inputs and drives a SearchWalk,
 * whose callback moves the progress bar and processes events so that Cancel can stop it. A
 * repeated search presses OK by itself from showEvent, and a search that ends without a hit and
 * without cancelling is reported once the dialog has closed.
 */
#include "records/form_buscar_texto.h"

#include "grids/grid_row_model.h"
#include "grids/grid_table_view.h"
#include "options/translation.h"
#include "shell/dialog_look.h"
#include "shell/form_comun.h"
#include "util/help.h"
#include "util/message_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tovik {

namespace {

constexpr int kFindHelpContext = 2470;
// Used for the pixmaps and, with 16 pixels of margin, for the 48-pixel picture label.
constexpr int kIconSize = 32;

// A magnifying glass, with a turning arrow for a repeated search, where the desktop's icon theme
// has no icon for the command.
QPixmap drawnSearchIcon(bool again) {
    // The coordinates below assume a square of kIconSize, 32 pixels.
    QPixmap picture(kIconSize, kIconSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x1F, 0x3A, 0x68), 3.5, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(QColor(0xDD, 0xEB, 0xF7));
    painter.drawEllipse(QRectF(3, 3, 18, 18));
    painter.drawLine(QPointF(19, 19), QPointF(28, 28));
    if (again) {
        painter.setPen(QPen(QColor(0x2E, 0x8B, 0x3A), 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt angles are in sixteenths of a degree and count counter-clockwise from three o'clock,
        // so this arc starts at the top and turns through 270 degrees; the two lines from (12,
        // 7.5) draw the arrowhead at that start.
        painter.drawArc(QRectF(7.5, 7.5, 9, 9), 90 * 16, 270 * 16);
        painter.drawLine(QPointF(12, 7.5), QPointF(15, 5));
        painter.drawLine(QPointF(12, 7.5), QPointF(15, 10));
    }
    return picture;
}

// The icon of the command that opened the dialog.
QPixmap commandPicture(bool again) {
    // The icon comes from the main window's action if it has one, otherwise from the icon theme,
    // otherwise it is drawn.
    const QString name = again ? QStringLiteral("AccRepBuscar") : QStringLiteral("AccBuscar");
    if (TFormComun* comun = TFormComun::current()) {
        if (QAction* action = comun->action(name); action && !action->icon().isNull())
            return action->icon().pixmap(kIconSize, kIconSize);
    }
    const QIcon themed =
        QIcon::fromTheme(again ? QStringLiteral("edit-find-replace") : QStringLiteral("edit-find"));
    return themed.isNull() ? drawnSearchIcon(again) : themed.pixmap(kIconSize, kIconSize);
}

QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

TFormBuscarTexto::TFormBuscarTexto(QWidget* parent)
    : QDialog(parent)
    , tFormBase(this) {
    setObjectName(QStringLiteral("FormBuscarTexto"));
    setWindowTitle(tr("Search"));
    setProperty(kDynamicTextProperty, true); // the caption names what is searched
    setProperty(kHelpContextProperty, kFindHelpContext);
    setModal(true);

    cbCampoBusqueda = new QComboBox(this);
    cbCampoBusqueda->setObjectName(QStringLiteral("cbCampoBusqueda"));
    cbCampoBusqueda->setMinimumWidth(260);
    cbCampoBusqueda->setProperty(kDynamicTextProperty, true); // the data set's fields
    PanelTipoCampo = new QLabel(this);
    PanelTipoCampo->setObjectName(QStringLiteral("PanelTipoCampo"));
    PanelTipoCampo->setFrameShape(QFrame::StyledPanel);
    PanelTipoCampo->setFrameShadow(QFrame::Sunken);
    PanelTipoCampo->setMinimumWidth(110);
    PanelTipoCampo->setAlignment(Qt::AlignCenter);
    PanelTipoCampo->setProperty(kDynamicTextProperty, true);
    PanelTipoCampo->setAccessibleName(tr("Type of the field"));
    PanelTipoCampo->setToolTip(tr("Type of the field"));
    cbTextoBuscado = new QComboBox(this);
    cbTextoBuscado->setObjectName(QStringLiteral("cbTextoBuscado"));
    cbTextoBuscado->setEditable(true);
    // NoInsert keeps typed text out of the list; entries are added only by rememberText when a
    // search starts.
    cbTextoBuscado->setInsertPolicy(QComboBox::NoInsert);
    cbTextoBuscado->setMaxVisibleItems(12);
    // The typing box inside the combo is what a screen reader lands on.
    cbTextoBuscado->lineEdit()->setAccessibleName(tr("Text to find"));

    chbTextoExacto = checkBox("chbTextoExacto", tr("Match the &whole text"), this);
    chbCaseSensitive = checkBox("chbCaseSensitive", tr("Match &capitals and small letters"), this);
    chbBuscarDesdeInicio =
        checkBox("chbBuscarDesdeInicio", tr("Start the search from the &first record"), this);
    chbBuscarDesdeInicio->setChecked(true);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setMaximumHeight(12);
    ProgressBar->setAccessibleName(tr("Progress of the search"));
    Imagen = new QLabel(this);
    Imagen->setObjectName(QStringLiteral("Imagen"));
    Imagen->setFixedSize(kIconSize + 16, kIconSize + 16);
    Imagen->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    BtnAceptar = dialogButton(QStringLiteral("BtnAceptar"), tr("&OK"), this);
    BtnAceptar->setDefault(true);
    BtnCancelar = dialogButton(QStringLiteral("BtnCancelar"), tr("Cancel"), this);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(cbCampoBusqueda, 1);
    fieldRow->addWidget(PanelTipoCampo);
    auto* form = new QFormLayout;
    form->addRow(tr("Search in fi&eld"), fieldRow);
    form->addRow(tr("&Text to find"), cbTextoBuscado);
    // The field row is a layout, not a widget, so the label QFormLayout created is made the
    // combo's buddy here; this lets its mnemonic focus the combo.
    auto* fieldLabel = qobject_cast<QLabel*>(form->labelForField(fieldRow));
    if (fieldLabel) {
        fieldLabel->setObjectName(QStringLiteral("LblCampoBusqueda"));
        fieldLabel->setBuddy(cbCampoBusqueda);
    }
    if (auto* textLabel = qobject_cast<QLabel*>(form->labelForField(cbTextoBuscado)))
        textLabel->setObjectName(QStringLiteral("LblTextoBuscado"));

    auto* options = new QVBoxLayout;
    options->addWidget(chbTextoExacto);
    options->addWidget(chbCaseSensitive);
    options->addWidget(chbBuscarDesdeInicio);

    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addSpacing(6);
    right->addLayout(options);
    auto* top = new QHBoxLayout;
    top->addWidget(Imagen, 0, Qt::AlignTop);
    top->addLayout(right, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnAceptar);
    buttons->addWidget(BtnCancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(4);
    layout->addWidget(ProgressBar);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cbTextoBuscado, &QComboBox::editTextChanged, this,
            &TFormBuscarTexto::Actualizar_Boton_Aceptar);
    connect(cbCampoBusqueda, &QComboBox::currentIndexChanged, this,
            &TFormBuscarTexto::showFieldType);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFormBuscarTexto::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFormBuscarTexto::BtnCancelarClick);
    // The text starts empty, so OK starts disabled.
    Actualizar_Boton_Aceptar();
}

TFormBuscarTexto::~TFormBuscarTexto() = default;

bool TFormBuscarTexto::hasSearchText() const {
    return !cbTextoBuscado->currentText().isEmpty();
}

void TFormBuscarTexto::Buscar_Texto(engine::DataSet& dataSet, bool again, grids::GridViewBase* grid,
                                    const QString& caption, const QString& pluralName) {
    // Another data set (or one that now has other fields) gets its own list.
    QStringList names;
    // The field names are compared so that reopening on the same data set keeps the list and the
    // field the user chose.
    for (const SearchField& field : searchableFields(dataSet))
        names.append(field.name);
    // count() == 0 covers the first call, before any list was built.
    if (m_dataSet != &dataSet || names != m_fieldNames || cbCampoBusqueda->count() == 0)
        fillFields(dataSet);
    m_dataSet = &dataSet;
    m_grid = grid;
    m_again = again;
    // The flags are reset so that the not-found check below reflects only this run.
    m_searched = m_found = m_cancelled = false;
    setWindowTitle(searchCaption(caption, pluralName));
    ProgressBar->reset();
    // A range of 0 to 1 at value 0 shows an empty bar until the search sets the real total.
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    Imagen->setPixmap(commandPicture(again));
    enableInputs(true);
    Actualizar_Boton_Aceptar();
    exec();
    // The message appears only after a search ran to its end with no match; it comes after exec()
    // returns, so the dialog is already closed.
    if (m_searched && !m_found && !m_cancelled) {
        // Index 0 is "In all fields", which gives an empty label.
        const QString label =
            cbCampoBusqueda->currentIndex() > 0 ? cbCampoBusqueda->currentText() : QString();
        Mostrar_Aviso(QString(), searchNotFoundText(request(), label), MessageKind::Warning);
    }
}

void TFormBuscarTexto::fillFields(engine::DataSet& dataSet) {
    const QList<SearchField> fields = searchableFields(dataSet);
    // Signals are blocked so that showFieldType does not run for each added item while
    // m_fieldNames is only half filled; it runs once at the end.
    cbCampoBusqueda->blockSignals(true);
    cbCampoBusqueda->clear();
    m_fieldNames.clear();
    // Because item 0 is "In all fields", combo index i maps to m_fieldNames[i - 1]; for example,
    // index 3 reads m_fieldNames[2].
    cbCampoBusqueda->addItem(tr("In all fields"));
    for (const SearchField& field : fields) {
        cbCampoBusqueda->addItem(field.label);
        m_fieldNames.append(field.name);
    }
    cbCampoBusqueda->setCurrentIndex(0);
    cbCampoBusqueda->blockSignals(false);
    // This is set before showFieldType, which reads m_dataSet.
    m_dataSet = &dataSet;
    showFieldType();
}

void TFormBuscarTexto::showFieldType() {
    // For "In all fields" the index is -1, so the type panel is left empty.
    const int index = cbCampoBusqueda->currentIndex() - 1;
    const engine::Field* field = m_dataSet && index >= 0 && index < m_fieldNames.size()
                                     ? m_dataSet->field(m_fieldNames.at(index))
                                     : nullptr;
    PanelTipoCampo->setText(field ? searchFieldTypeName(field->type) : QString());
}

void TFormBuscarTexto::Actualizar_Boton_Aceptar() {
    BtnAceptar->setEnabled(!m_searching && hasSearchText());
}

void TFormBuscarTexto::enableInputs(bool enabled) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{cbCampoBusqueda, cbTextoBuscado, chbTextoExacto,
                                         chbCaseSensitive, chbBuscarDesdeInicio})
        control->setEnabled(enabled);
}

void TFormBuscarTexto::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A repeated search with a text already present does not wait for the user.
    if (m_again && hasSearchText()) {
        // A repeated search runs without the user: the dialog presses OK itself.
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !m_searching && !m_searched)
                BtnAceptarClick();
        });
        return;
    }
    // Otherwise the previous text is selected, so typing replaces it.
    cbTextoBuscado->setFocus();
    cbTextoBuscado->lineEdit()->selectAll();
}

SearchRequest TFormBuscarTexto::request() const {
    SearchRequest asked;
    asked.text = cbTextoBuscado->currentText();
    const int index = cbCampoBusqueda->currentIndex() - 1;
    // For "In all fields" the field stays empty.
    if (index >= 0 && index < m_fieldNames.size())
        asked.field = m_fieldNames.at(index);
    asked.exact = chbTextoExacto->isChecked();
    asked.caseSensitive = chbCaseSensitive->isChecked();
    asked.fromStart = chbBuscarDesdeInicio->isChecked();
    asked.again = m_again;
    return asked;
}

void TFormBuscarTexto::rememberText() {
    const QString text = cbTextoBuscado->currentText();
    // The match is exact and case-sensitive, so only identical texts are kept once; a text
    // differing only in capitals gets its own entry.
    if (cbTextoBuscado->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    cbTextoBuscado->blockSignals(true);
    // The newest text goes first; signals stay blocked while the current item changes.
    cbTextoBuscado->insertItem(0, text);
    cbTextoBuscado->setCurrentIndex(0);
    cbTextoBuscado->blockSignals(false);
}

// The rows a grid shows, in its order, when it holds all of them; in grid mode the data set's.
std::optional<QList<int>> TFormBuscarTexto::gridOrder() {
    auto* table = qobject_cast<grids::GridTableView*>(m_grid.data());
    // No order is given when the grid is not a GridTableView, works in grid mode or shows another
    // data set; the walk then uses the data set's order.
    if (!table || table->gridMode() || table->dataSet() != m_dataSet)
        return std::nullopt;
    // Groups are expanded so that rows in collapsed groups are part of the shown list.
    if (!table->groupedFields().isEmpty())
        table->expandAllGroups();
    return table->rowModel()->shownSourceRows();
}

void TFormBuscarTexto::BtnAceptarClick() {
    // This guards against re-entry: processEvents during a walk can deliver another click, and
    // showEvent's timer also calls this.
    if (m_searching || !m_dataSet || !hasSearchText())
        return;
    rememberText();
    m_searching = true;
    m_searched = true;
    enableInputs(false);
    Actualizar_Boton_Aceptar();
    const std::optional<QList<int>> order = gridOrder();
    // Repainting is paused only while walking the grid's order, and it is resumed after the walk.
    QWidget* const gridWidget = order ? m_grid.data() : nullptr;
    if (gridWidget)
        gridWidget->setUpdatesEnabled(false);
    {
        SearchWalk walk(*m_dataSet, request(), order);
        // qMax keeps the range non-empty when there are no records.
        ProgressBar->setRange(0, qMax(1, walk.total()));
        ProgressBar->setValue(qMin(walk.position(), walk.total()));
        // The callback returns false to stop the walk; processEvents lets Cancel, Escape or
        // closing reach reject, which sets m_cancelled.
        walk.run([this, &walk] {
            ProgressBar->setValue(walk.position());
            QApplication::processEvents();
            return !m_cancelled;
        });
        m_found = walk.found();
        // A walk that ended without a hit fills the bar.
        if (!m_found && !m_cancelled)
            ProgressBar->setValue(ProgressBar->maximum());
        walk.finish();
    }
    if (gridWidget)
        gridWidget->setUpdatesEnabled(true);
    m_searching = false;
    enableInputs(true);
    Actualizar_Boton_Aceptar();
    // A cancelled search has already been closed by reject.
    if (!m_cancelled)
        accept();
}

void TFormBuscarTexto::BtnCancelarClick() {
    reject();
}

// Cancel, Escape and closing the window all stop a search that runs.
void TFormBuscarTexto::reject() {
    // The flag is set before closing so that a running walk's callback stops, and Buscar_Texto
    // skips the not-found message.
    m_cancelled = true;
    QDialog::reject();
}

} // namespace tovik
