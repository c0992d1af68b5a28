#pragma once

// The rows of a query's result, held compactly: a listing of a hundred thousand records must
// not cost an object per cell. Every text and blob is kept as its bytes in a few large blocks,
// numbers in the cell itself, and a value becomes a QVariant only when somebody asks for it
// (the rows on screen, the current record).

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;

namespace platform {

class RowStore {
public:
    enum class Type : quint8 { Null, Integer, Float, Text, Blob };

    // `held` has one entry per column: false for a column whose values stay elsewhere (they
    // read as null here unless set).
    explicit RowStore(std::vector<bool> held = {});
    RowStore(RowStore&&) noexcept;
    RowStore& operator=(RowStore&&) noexcept;
    ~RowStore();

    int columnCount() const { return static_cast<int>(m_heldIndex.size()); }
    int rowCount() const { return m_rows; }
    bool isHeld(int column) const;

    // Appends the current row of a stepped statement, whose columns are the store's; utf8 when
    // the database keeps its texts in UTF-8.
    void appendRow(sqlite3_stmt* stmt, bool utf8);
    // Appends a row of one text per held column (for results made without the engine).
    void appendTextRow(const std::vector<std::string_view>& texts);

    Type type(int row, int column) const;
    // Calls f(row, type, bytes) for every row of a held column, in order; bytes are a text's
    // or blob's (empty for other types).
    template <class F> void forEachCell(int column, F&& f) const {
        if (!isHeld(column))
            return;
        const size_t held = size_t(m_held);
        size_t at = size_t(m_heldIndex[size_t(column)]);
        for (int r = 0; r < m_rows; ++r, at += held) {
            const Type t = m_types[at];
            const bool hasBytes = t == Type::Text || t == Type::Blob;
            f(r, t,
              hasBytes ? std::string_view(address(m_cells[at]), m_cells[at].b)
                       : std::string_view());
        }
    }
    // The bytes of a text (UTF-8) or blob; empty for other types.
    std::string_view bytes(int row, int column) const;
    qint64 integer(int row, int column) const;
    double real(int row, int column) const;
    // The value as the engine gave it: qint64, double, QString, QByteArray or null.
    QVariant value(int row, int column) const;

    // A value set after the read (a posted change); also for a column that is not held.
    void setValue(int row, int column, const QVariant& value);
    void removeRow(int row);

private:
    struct Cell {
        quint32 a = 0; // arena position, or the low half of a number
        quint32 b = 0; // byte length, or the high half of a number
    };
    struct Slot {
        Cell cell;
        Type type = Type::Null;
    };

    const char* storeBytes(const char* data, size_t size, Cell& cell);
    Slot slot(int row, int column) const;
    void putSlot(int row, int column, const Slot& slot);
    const char* address(const Cell& cell) const;

    std::vector<int> m_heldIndex; // per column: index among held columns, or -1
    int m_held = 0;
    int m_rows = 0;
    std::vector<Cell> m_cells; // rows x held columns
    std::vector<Type> m_types; // rows x held columns
    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::vector<quint32> m_blockSizes;
    size_t m_used = 0; // bytes used in the last regular block
    // Values set in columns that are not held, by row * columns + column.
    std::unordered_map<size_t, QVariant> m_extra;
};

// Whether a value is a whole number of any integer type (bool included).
bool holdsInteger(const QVariant& value);

// The order in which a grid shows rows by one column: numbers as numbers, texts without regard
// to letter case the way QString::compare with Qt::CaseInsensitive orders them, empty cells
// first, equal values in the engine's order. Returns the row numbers in shown order.
std::vector<int> orderRows(const RowStore& rows, int column, bool descending);
// The same for values given as QVariants (qint64, double, QString, QByteArray or null).
std::vector<int> orderValues(const std::vector<QVariant>& values, bool descending);
// -1, 0 or 1 as a and b compare in that order.
int compareShownValues(const QVariant& a, const QVariant& b);
// The text a grid shows for a stored value: bytes as UTF-8, anything else as its text.
QString shownText(const QVariant& value);

} // namespace platform
