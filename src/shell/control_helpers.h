#pragma once

#include "options/font_record.h"
#include "util/colours.h"
#include "util/column_layout.h"

#include <QColor>
#include <QString>
#include <functional>

class QAbstractItemView;
class QComboBox;
class QFont;
class QHeaderView;
class QLineEdit;
class QObject;
class QPainter;
class QRect;
class QToolBar;
class QWidget;

// The helpers every window uses on its controls: the colour of the field that has the focus,
// the read-only look, enabling whole panels, fonts to and from the options, Enter in combo
// boxes, list selection colours, remembered columns, folder choice and gradient toolbars.
namespace tovik {

QColor qColor(Colour colour);
Colour colourOf(const QColor& colour);

// Edit-like controls (edits, memos, combo and spin boxes, lists) of the container and of every
// container inside it get the focused colour while they have the focus, when they can be
// edited then; leaving gives back the colour they had. Read-only ones are left alone.
void Instalar_Colores_Foco(QWidget* container, Colour focused = kDefaultFocusedColour);

// Mode 0: the read-only look (read-only, read-only colour, flat when asked, out of the tab
// order); mode 1: the editable look. Combo boxes, which cannot be read-only, are enabled exactly
// in mode 1.
void Modo_Edicion_Control(QWidget* control, int mode, bool flat);
void Modo_Edicion_Controles(QWidget* container, int mode, bool flat);

// The background of every edit, combo and spin box, list and grid in the container becomes
// Color_Tipo(type).
void Colorear_Controles(QWidget* container, int type);

// Enables or disables the controls in the container, going into the pages of tab and stacked
// widgets and into every panel that holds controls; the container itself, labels, edits,
// memos, grids and empty panels are left as they are.
void Habilitar_Controles(QWidget* container, bool enabled);

// Shows and enables an action or a control, or hides and disables it.
void Mostrar_Elemento(QObject* item, bool visible);

// Fonts and the 116-byte font record: the record keeps the text colour too, which on a
// control is its palette's text colour.
FontRecord Fuente_A_Registro(const QFont& font, Colour colour);
FontRecord Fuente_A_Registro(const QWidget& control);
void Registro_A_Fuente(const FontRecord& record, QWidget& control);
// The control (a label, button or edit) reads " name, size" and takes the record's size,
// style and colour, not its name, so the name shows in the control's own face.
void Mostrar_Fuente(const FontRecord& record, QWidget& control);
// The record a control shows: the name before the first comma, the size after it (8 when it
// is not a number), style and colour from the control's font.
FontRecord Leer_Fuente_Control(const QWidget& control);

// The buttons a toolbar made for its actions show the actions' texts, which the language table
// translates: they are named for screen readers by their action and left out of the table.
void nameToolBarButtons(QToolBar* bar);

// Enter in the combo box closes its list, runs the handler and goes no further. False, with an
// error shown, when the combo box has one already.
bool Instalar_Intro_Combo(QComboBox* combo, std::function<void()> handler);

// Selected rows of the list keep the selection colour, written in white, while it does not
// have the focus. False, with an error shown, when done once already.
bool Instalar_Dibujo_Lista(QAbstractItemView* list, const QColor& selection);

// The columns of a plain view's header, by display position.
ColumnLayout Guardar_Columnas_Grid(QHeaderView& header);
// Nothing unless a layout was stored for exactly this number of columns.
void Restaurar_Columnas_Grid(const ColumnLayout& layout, QHeaderView& header);

// Asks for a folder: the dialog's owner, its title and the folder it starts in. The chosen
// folder, or empty when the user cancelled. Windows keep one they can replace in tests.
using FolderChooser =
    std::function<QString(QWidget* parent, const QString& title, const QString& start)>;
QString chooseFolder(QWidget* parent, const QString& title, const QString& start);

// Lets the user choose a folder, starting at the initial one, and writes it into the edit,
// which then has the focus. A chosen file that is not a folder is refused with a warning.
// True when the edit was written.
bool Elegir_Carpeta(const QString& label, const QString& initialFolder, QLineEdit* edit,
                    const FolderChooser& chooser = chooseFolder);

// Makes a window lay out its contents anew.
void Reajustar_Ventana(QWidget* window);

// Paints the rectangle in bands going from one colour to the other: side by side when across,
// else stacked.
void Pintar_Degradado(QPainter& painter, Colour from, Colour to, bool across, const QRect& rect,
                      int bands);

// The toolbar is painted with a light grey gradient, one band per pixel, across its length,
// while gradients are on (setGradientToolbars). False, with a warning when report is set, when
// it has a painter already.
bool Degradar_Barra(QToolBar* toolbar, bool report);
// Turns the gradient of every toolbar in the window on or off (the option that follows it).
void setGradientToolbars(QWidget* window, bool on);

} // namespace tovik
