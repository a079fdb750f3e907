#pragma once

#include "options/options_record.h"
#include "security/site_list.h"
#include "util/result.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QAbstractItemView;
class QColor;
class QWidget;

namespace tovik {

namespace engine {
class DataSet;
}

class TFormGridMemo;

// How one list editor is set up.
struct GridMemoSetup {
    QString fieldName = QStringLiteral("mPasswords");
    int columns = kValuesPerSite;
    QStringList captions;        // one per column
    QList<int> defaultShares;    // column widths in per cent, one per column
    QList<int> protectedColumns; // from 1; shown masked, revealed only after the access check
    QList<int> passwordColumns;  // from 1; the generator can fill them
    int addressColumn = 0;       // from 1; the address a row opens; 0 for none
    bool showTitles = true;
    QFont font;
    std::function<bool()> accessCheck; // may be empty: everything allowed
    std::function<void()> changed;     // after every change; may be empty
    // Where the column widths are kept in the options record (44 bytes: 255 once saved, then
    // one little-endian int32 share per column); none keeps them for this window only.
    std::optional<opt::BlockField> widthsSlot;
};

// The records' site list: "Name", "Address", "User", "Password 1", "Password 2", widths
// 30/25/15/15/15, the last three protected, checked by Acceso_Campos_Confidenciales; the
// generator fills the two passwords and a row opens its address.
GridMemoSetup siteListSetup();

// The grid editor of a list memo (one entry per row, one value per column) placed on a host
// panel. It follows the owner data set: read-only while the record is browsed, editable while
// it is edited or inserted.
class tGridMemo : public QObject {
    Q_OBJECT
public:
    tGridMemo(QWidget* hostPanel, engine::DataSet& owner, GridMemoSetup setup);
    ~tGridMemo() override;

    // Fills the rows from the owner's field, keeping the current row when the record is the same.
    void Cargar_Lista();
    // Writes the rows back into the owner's field; nothing unless the owner is being edited.
    // A failure to write the field is reported to the user.
    void Guardar_Lista();
    // The same, handing a failure back instead.
    Result<void> saveList();
    // Grid options, fonts and colours again, then Cargar_Lista.
    void Refrescar_Lista();

    QWidget* window() const;
    QAbstractItemView* grid() const;
    int rowCount() const;
    TFormGridMemo* form() const { return m_window.get(); }
    // The background of the position column (the host's category colour); invalid for none.
    void setFixedColumnColour(const QColor& colour);

private:
    std::unique_ptr<TFormGridMemo> m_window;
};

} // namespace tovik
