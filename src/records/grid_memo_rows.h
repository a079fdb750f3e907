#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The rows of the list editor: column 0 the position (from 1, always in row order), then one
// column per value. Protected values show as one "*" per character until they are revealed;
// their own text is the edit role.
namespace tovik {

// A value as the list can keep it: on one line and at most 250 characters. Line breaks at the
// ends are dropped (a pasted line usually ends with one); each run of them inside becomes one
// space.
QString oneLineSiteValue(const QString& text);

class GridMemoRows final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Captions one per value column; protected columns counted from 1.
    GridMemoRows(QStringList captions, QList<int> protectedColumns, QObject* parent = nullptr);

    int valueColumns() const { return static_cast<int>(m_captions.size()); }
    bool isProtected(int column) const { return m_protected.contains(column); }
    // The title of a column: "No." for the position, a protected caption in square brackets.
    QString title(int column) const;

    // Values can be changed only while the record is being edited.
    void setEditable(bool editable);
    bool editable() const { return m_editable; }
    void setRevealed(bool revealed);
    bool revealed() const { return m_revealed; }

    void load(const QList<QStringList>& entries);
    QList<QStringList> entries() const { return m_rows; }
    QString value(int row, int column) const;
    bool isBlank(int row) const;

    // Each returns false (nothing changed) when the row does not exist or cannot move.
    int appendRow(); // the new row's index
    bool removeRowAt(int row);
    bool swapWithNext(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // After every change of a value, of the rows or of their order.
    void changed();

private:
    QStringList m_captions;
    QList<int> m_protected;
    QList<QStringList> m_rows;
    bool m_editable = false;
    bool m_revealed = false;
};

} // namespace tovik
