#include "platform/dataset/DatasetRows.h"

#include "platform/core/Error.h"

#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace platform {

namespace {

// Texts and blobs go into blocks of this size; a larger value gets a block of its own. A cell
// addresses its bytes by block (high 16 bits) and offset (low 16 bits).
constexpr size_t kBlockSize = 64 * 1024;
constexpr size_t kOwnBlock = kBlockSize / 4;
constexpr size_t kMaxBlocks = 65536;

const char kNoBytes[] = "";

} // namespace

bool holdsInteger(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// RowStore

RowStore::RowStore(std::vector<bool> held) {
    m_heldIndex.resize(held.size(), -1);
    for (size_t c = 0; c < held.size(); ++c)
        if (held[c])
            m_heldIndex[c] = m_held++;
}

RowStore::RowStore(RowStore&&) noexcept = default;
RowStore& RowStore::operator=(RowStore&&) noexcept = default;
RowStore::~RowStore() = default;

bool RowStore::isHeld(int column) const {
    return column >= 0 && column < columnCount() && m_heldIndex[size_t(column)] >= 0;
}

const char* RowStore::storeBytes(const char* data, size_t size, Cell& cell) {
    cell.b = static_cast<quint32>(size);
    if (size == 0) {
        cell.a = 0;
        return kNoBytes;
    }
    if (size > 0xffffffffu)
        throw Error(QStringLiteral("A value of the result is too large to hold"));
    const bool own = size > kOwnBlock;
    if (own || m_blocks.empty() || m_used + size > m_blockSizes.back()) {
        if (m_blocks.size() >= kMaxBlocks)
            throw Error(QStringLiteral("The result is too large to hold"));
        const size_t blockSize = own ? size : kBlockSize;
        m_blocks.push_back(std::make_unique<char[]>(blockSize));
        m_blockSizes.push_back(static_cast<quint32>(blockSize));
        // A value with a block of its own leaves the block full for the next one.
        m_used = own ? blockSize : 0;
        if (own) {
            cell.a = static_cast<quint32>((m_blocks.size() - 1) << 16);
            std::memcpy(m_blocks.back().get(), data, size);
            return m_blocks.back().get();
        }
    }
    cell.a = static_cast<quint32>(((m_blocks.size() - 1) << 16) | m_used);
    char* at = m_blocks.back().get() + m_used;
    std::memcpy(at, data, size);
    m_used += size;
    return at;
}

const char* RowStore::address(const Cell& cell) const {
    if (cell.b == 0)
        return kNoBytes;
    return m_blocks[cell.a >> 16].get() + (cell.a & 0xffffu);
}

void RowStore::appendRow(sqlite3_stmt* stmt, bool utf8) {
    const int columns = columnCount();
    for (int c = 0; c < columns; ++c) {
        if (m_heldIndex[size_t(c)] < 0)
            continue;
        Cell cell;
        Type type = Type::Null;
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: {
            const auto v = static_cast<quint64>(sqlite3_column_int64(stmt, c));
            cell = {static_cast<quint32>(v), static_cast<quint32>(v >> 32)};
            type = Type::Integer;
            break;
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(stmt, c);
            quint64 v = 0;
            std::memcpy(&v, &d, sizeof v);
            cell = {static_cast<quint32>(v), static_cast<quint32>(v >> 32)};
            type = Type::Float;
            break;
        }
        case SQLITE_TEXT: {
            // In a UTF-8 file the text's stored bytes are what is wanted; asking for them as a
            // blob spares the engine a terminated copy of each.
            const auto* chars = utf8 ? static_cast<const char*>(sqlite3_column_blob(stmt, c))
                                     : reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            storeBytes(chars, size_t(sqlite3_column_bytes(stmt, c)), cell);
            type = Type::Text;
            break;
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, c));
            storeBytes(data, size_t(sqlite3_column_bytes(stmt, c)), cell);
            type = Type::Blob;
            break;
        }
        default:
            break;
        }
        m_cells.push_back(cell);
        m_types.push_back(type);
    }
    ++m_rows;
}

void RowStore::appendTextRow(const std::vector<std::string_view>& texts) {
    for (int h = 0; h < m_held; ++h) {
        Cell cell;
        const std::string_view text = size_t(h) < texts.size() ? texts[size_t(h)] : "";
        storeBytes(text.data(), text.size(), cell);
        m_cells.push_back(cell);
        m_types.push_back(Type::Text);
    }
    ++m_rows;
}

RowStore::Slot RowStore::slot(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return {};
    const int h = m_heldIndex[size_t(column)];
    if (h < 0)
        return {};
    const size_t at = size_t(row) * size_t(m_held) + size_t(h);
    return {m_cells[at], m_types[at]};
}

RowStore::Type RowStore::type(int row, int column) const {
    if (!isHeld(column)) {
        const auto it = m_extra.find(size_t(row) * size_t(columnCount()) + size_t(column));
        if (row < 0 || row >= m_rows || it == m_extra.end() || !it->second.isValid())
            return Type::Null;
        // Only the types a posted value can have here.
        switch (it->second.typeId()) {
        case QMetaType::LongLong:
            return Type::Integer;
        case QMetaType::Double:
            return Type::Float;
        case QMetaType::QByteArray:
            return Type::Blob;
        default:
            return Type::Text;
        }
    }
    return slot(row, column).type;
}

std::string_view RowStore::bytes(int row, int column) const {
    const Slot s = slot(row, column);
    if (s.type != Type::Text && s.type != Type::Blob)
        return {};
    return std::string_view(address(s.cell), s.cell.b);
}

qint64 RowStore::integer(int row, int column) const {
    const Slot s = slot(row, column);
    if (s.type != Type::Integer)
        return value(row, column).toLongLong();
    return static_cast<qint64>((quint64(s.cell.b) << 32) | s.cell.a);
}

double RowStore::real(int row, int column) const {
    const Slot s = slot(row, column);
    if (s.type == Type::Integer)
        return double(integer(row, column));
    if (s.type != Type::Float)
        return value(row, column).toDouble();
    const quint64 v = (quint64(s.cell.b) << 32) | s.cell.a;
    double d = 0;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

QVariant RowStore::value(int row, int column) const {
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return QVariant();
    if (!isHeld(column)) {
        const auto it = m_extra.find(size_t(row) * size_t(columnCount()) + size_t(column));
        return it == m_extra.end() ? QVariant() : it->second;
    }
    const Slot s = slot(row, column);
    switch (s.type) {
    case Type::Integer:
        return QVariant(integer(row, column));
    case Type::Float:
        return QVariant(real(row, column));
    case Type::Text:
        return QVariant(QString::fromUtf8(address(s.cell), qsizetype(s.cell.b)));
    case Type::Blob:
        // An empty blob is a value, not null.
        return QVariant(s.cell.b > 0 ? QByteArray(address(s.cell), qsizetype(s.cell.b))
                                     : QByteArray(""));
    case Type::Null:
        break;
    }
    return QVariant();
}

void RowStore::putSlot(int row, int column, const Slot& s) {
    const size_t at = size_t(row) * size_t(m_held) + size_t(m_heldIndex[size_t(column)]);
    m_cells[at] = s.cell;
    m_types[at] = s.type;
}

void RowStore::setValue(int row, int column, const QVariant& v) {
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return;
    if (!isHeld(column)) {
        m_extra[size_t(row) * size_t(columnCount()) + size_t(column)] = v;
        return;
    }
    Slot s;
    if (!v.isValid()) {
        s.type = Type::Null;
    } else if (holdsInteger(v)) {
        const auto n = static_cast<quint64>(v.toLongLong());
        s = {{static_cast<quint32>(n), static_cast<quint32>(n >> 32)}, Type::Integer};
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        quint64 n = 0;
        std::memcpy(&n, &d, sizeof n);
        s = {{static_cast<quint32>(n), static_cast<quint32>(n >> 32)}, Type::Float};
    } else if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = v.toByteArray();
        storeBytes(bytes.constData(), size_t(bytes.size()), s.cell);
        s.type = Type::Blob;
    } else {
        const QByteArray text = v.toString().toUtf8();
        storeBytes(text.constData(), size_t(text.size()), s.cell);
        s.type = Type::Text;
    }
    putSlot(row, column, s);
}

void RowStore::removeRow(int row) {
    if (row < 0 || row >= m_rows)
        return;
    const auto first = static_cast<std::ptrdiff_t>(size_t(row) * size_t(m_held));
    m_cells.erase(m_cells.begin() + first, m_cells.begin() + first + m_held);
    m_types.erase(m_types.begin() + first, m_types.begin() + first + m_held);
    if (!m_extra.empty()) {
        const size_t columns = size_t(columnCount());
        std::unordered_map<size_t, QVariant> moved;
        for (auto& [at, v] : m_extra) {
            const size_t r = at / columns;
            if (r == size_t(row))
                continue;
            moved.emplace(r > size_t(row) ? at - columns : at, std::move(v));
        }
        m_extra.swap(moved);
    }
    --m_rows;
}

// ---------------------------------------------------------------------------------------
// Row order

namespace {

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Letters A to Z as a to z; every other byte as it is.
struct AsciiFold {
    uchar map[256];
    AsciiFold() {
        for (int i = 0; i < 256; ++i)
            map[i] = uchar(i >= 'A' && i <= 'Z' ? i + ('a' - 'A') : i);
    }
};
const AsciiFold kFold;

// Sort keys of texts compared without regard to letter case. A text is compared as the
// sequence of its UTF-16 code units, each case-folded (surrogates as they are), which is the
// order of QString::compare with Qt::CaseInsensitive. Each folded unit is written the way UTF-8
// writes a code point, which keeps the units' order byte for byte, so a text of plain ASCII is
// its own key once A to Z are read as a to z; a text beyond ASCII gets a folded copy.
//
// The keys are sorted sixteen bytes at a time: by their first sixteen, then each run of keys
// equal there by the next sixteen, and so on. Titles often share a long start ("Stock photo
// batch 2024 - ..."); compared whole, every comparison of two of them would read both texts
// past that start, while this way each text is read once per sixteen bytes.
class TextKeys {
public:
    explicit TextKeys(size_t rows) : m_text(rows), m_folds(rows, true) { m_keys.reserve(rows); }

    void addEmpty(int row) { m_keys.push_back({0, 0, quint32(row), kEmpty}); }

    void addUtf8(int row, std::string_view text) {
        const auto* p = reinterpret_cast<const uchar*>(text.data());
        if (!isAscii(p, text.size()) && !isOwnKey(p, text.size())) {
            addText(row, QString::fromUtf8(text.data(), qsizetype(text.size())));
            return;
        }
        m_text[size_t(row)] = p;
        m_keys.push_back({0, 0, quint32(row), quint32(text.size())});
        load(m_keys.back(), 0);
    }

    void addText(int row, const QString& text) {
        m_folded.emplace_back();
        std::vector<uchar>& key = m_folded.back();
        key.reserve(size_t(text.size()) + 8);
        for (const QChar c : text) {
            char16_t u = c.unicode();
            if (u < 0x80)
                u = kFold.map[u];
            else if (!c.isSurrogate())
                u = QChar::toCaseFolded(u);
            if (u < 0x80) {
                key.push_back(uchar(u));
            } else if (u < 0x800) {
                key.push_back(uchar(0xc0 | (u >> 6)));
                key.push_back(uchar(0x80 | (u & 0x3f)));
            } else {
                key.push_back(uchar(0xe0 | (u >> 12)));
                key.push_back(uchar(0x80 | ((u >> 6) & 0x3f)));
                key.push_back(uchar(0x80 | (u & 0x3f)));
            }
        }
        m_text[size_t(row)] = key.data();
        m_folds[size_t(row)] = false;
        m_keys.push_back({0, 0, quint32(row), quint32(key.size())});
        load(m_keys.back(), 0);
    }

    std::vector<int> order(bool descending) {
        // Empty cells come before every text, in the engine's order.
        const auto texts = std::stable_partition(m_keys.begin(), m_keys.end(),
                                                 [](const Key& k) { return k.length == kEmpty; });
        sortTexts(size_t(texts - m_keys.begin()), m_keys.size());
        std::vector<int> rows(m_keys.size());
        for (size_t i = 0; i < m_keys.size(); ++i)
            rows[i] = int(m_keys[i].row);
        if (!descending)
            return rows;
        // Texts from the last to the first, then the empty cells; equal texts still in the
        // engine's order.
        const size_t empties = size_t(texts - m_keys.begin());
        std::vector<quint32> lengths(m_text.size(), 0);
        for (const Key& k : m_keys)
            if (k.length != kEmpty)
                lengths[k.row] = k.length;
        std::vector<int> reversed;
        reversed.reserve(rows.size());
        size_t end = rows.size();
        while (end > empties) {
            size_t begin = end - 1;
            while (begin > empties && sameText(rows[begin - 1], rows[begin], lengths))
                --begin;
            reversed.insert(reversed.end(), rows.begin() + std::ptrdiff_t(begin),
                            rows.begin() + std::ptrdiff_t(end));
            end = begin;
        }
        reversed.insert(reversed.end(), rows.begin(), rows.begin() + std::ptrdiff_t(empties));
        return reversed;
    }

private:
    // length holds the key's length in bytes, or kEmpty for a null cell (before every text).
    static constexpr quint32 kEmpty = 0xffffffffu;
    static constexpr quint32 kChunk = 16;
    struct Key {
        quint64 head; // key bytes depth to depth + 7, big-endian
        quint64 next; // key bytes depth + 8 to depth + 15
        quint32 row;
        quint32 length;
    };

    static bool isAscii(const uchar* p, size_t n) {
        quint64 high = 0;
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            high |= word;
        }
        for (; i < n; ++i)
            high |= p[i];
        return (high & 0x8080808080808080ull) == 0;
    }

    // Whether well-formed UTF-8 is its own key once A to Z are folded: every character beyond
    // ASCII in the Basic Multilingual Plane (a surrogate pair orders differently) and its own
    // case fold, as dashes, quotes and small letters are.
    bool isOwnKey(const uchar* p, size_t n) {
        for (size_t i = 0; i < n;) {
            // Titles are mostly ASCII around the odd dash or letter beyond it.
            quint64 word;
            if (i + 8 <= n && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080ull) == 0)) {
                i += 8;
                continue;
            }
            const uchar b = p[i];
            if (b < 0x80) {
                ++i;
                continue;
            }
            size_t length = 0;
            char32_t c = 0;
            if (b >= 0xC2 && b <= 0xDF) {
                length = 2;
                c = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                length = 3;
                c = b & 0x0F;
            } else {
                return false;
            }
            if (i + length > n)
                return false;
            for (size_t k = 1; k < length; ++k) {
                if ((p[i + k] & 0xC0) != 0x80)
                    return false;
                c = (c << 6) | (p[i + k] & 0x3F);
            }
            if ((length == 3 && c < 0x800) || (c >= 0xD800 && c < 0xE000) || c == 0xFEFF)
                return false;
            // Titles tend to repeat the same few characters beyond ASCII.
            if (c != m_lastOwnFold) {
                if (QChar::toCaseFolded(char16_t(c)) != c)
                    return false;
                m_lastOwnFold = c;
            }
            i += length;
        }
        return true;
    }

    // Eight ASCII bytes with A to Z as a to z: bit 7 of a byte is set by adding to it exactly
    // when it is at least 'A', and at least one past 'Z'.
    static quint64 foldAscii(quint64 word) {
        const quint64 fromA = word + 0x3f3f3f3f3f3f3f3full;
        const quint64 pastZ = word + 0x2525252525252525ull;
        return word | (((fromA & ~pastZ) & 0x8080808080808080ull) >> 2);
    }

    // The key's sixteen bytes from `depth`, zeros past its end.
    void load(Key& key, quint32 depth) const {
        uchar bytes[kChunk] = {};
        if (key.length > depth)
            std::memcpy(bytes, m_text[key.row] + depth, std::min(key.length - depth, kChunk));
        quint64 words[2];
        std::memcpy(words, bytes, sizeof words);
        for (quint64& word : words) {
            if (m_folds[key.row]) {
                if ((word & 0x8080808080808080ull) == 0) {
                    word = foldAscii(word);
                } else {
                    // Bytes beyond ASCII would carry into their neighbours in foldAscii.
                    uchar* b = reinterpret_cast<uchar*>(&word);
                    for (int i = 0; i < 8; ++i)
                        b[i] = kFold.map[b[i]];
                }
            }
            word = qFromBigEndian(word);
        }
        key.head = words[0];
        key.next = words[1];
    }

    static bool sameChunk(const Key& a, const Key& b) {
        return a.head == b.head && a.next == b.next;
    }

    // Sorts the keys in [begin, end), all texts, loaded from byte 0.
    void sortTexts(size_t begin, size_t end) {
        struct Range {
            size_t begin;
            size_t end;
            quint32 depth;
        };
        std::vector<Range> todo{{begin, end, 0}};
        const auto byChunk = [](const Key& a, const Key& b) {
            return a.head != b.head ? a.head < b.head : a.next < b.next;
        };
        const auto byLengthThenRow = [](const Key& a, const Key& b) {
            return a.length != b.length ? a.length < b.length : a.row < b.row;
        };
        while (!todo.empty()) {
            const Range r = todo.back();
            todo.pop_back();
            const auto first = m_keys.begin() + std::ptrdiff_t(r.begin);
            const auto last = m_keys.begin() + std::ptrdiff_t(r.end);
            // Keys that all share this chunk need no sorting by it.
            if (std::any_of(first + 1, last, [&](const Key& k) { return !sameChunk(k, *first); }))
                std::sort(first, last, byChunk);
            for (auto run = first; run != last;) {
                auto runEnd = run + 1;
                while (runEnd != last && sameChunk(*runEnd, *run))
                    ++runEnd;
                if (runEnd - run > 1) {
                    // A text that ends within the chunk is a start of every longer one here:
                    // those come first, shorter before longer, equal ones in the engine's order.
                    const quint32 chunkEnd = r.depth + kChunk;
                    auto longer = std::partition(
                        run, runEnd, [chunkEnd](const Key& k) { return k.length <= chunkEnd; });
                    std::sort(run, longer, byLengthThenRow);
                    if (runEnd - longer > 1) {
                        // The rest may share more than this chunk: the next chunk starts where
                        // they first differ, and a text that ends there comes first.
                        const quint32 next = chunkEnd + commonStart(longer, runEnd, chunkEnd);
                        const auto rest = std::partition(
                            longer, runEnd, [next](const Key& k) { return k.length <= next; });
                        std::sort(longer, rest, byLengthThenRow);
                        if (runEnd - rest > 1) {
                            for (auto k = rest; k != runEnd; ++k)
                                load(*k, next);
                            todo.push_back({size_t(rest - m_keys.begin()),
                                            size_t(runEnd - m_keys.begin()), next});
                        }
                    }
                }
                run = runEnd;
            }
        }
    }

    // How many bytes from `from` all the keys' texts share, no more than the shortest holds
    // past it.
    quint32 commonStart(std::vector<Key>::const_iterator begin,
                        std::vector<Key>::const_iterator end, quint32 from) const {
        quint32 common = std::numeric_limits<quint32>::max();
        for (auto k = begin; k != end; ++k)
            common = std::min(common, k->length - from);
        const uchar* x = m_text[begin->row] + from;
        const bool fx = m_folds[begin->row];
        for (auto k = begin + 1; k != end && common > 0; ++k) {
            const uchar* y = m_text[k->row] + from;
            const bool fy = m_folds[k->row];
            quint32 i = 0;
            // Texts that share a start mostly share it byte for byte.
            quint64 u = 0;
            quint64 v = 0;
            while (i + 8 <= common &&
                   (std::memcpy(&u, x + i, 8), std::memcpy(&v, y + i, 8), u == v))
                i += 8;
            // Equal bytes are equal keys; others may differ in the case of A to Z only.
            while (i < common &&
                   (x[i] == y[i] || (fx ? kFold.map[x[i]] : x[i]) == (fy ? kFold.map[y[i]] : y[i])))
                ++i;
            common = i;
        }
        return common;
    }

    // Whether two rows hold the same text, letter case of A to Z aside.
    bool sameText(int a, int b, const std::vector<quint32>& lengths) const {
        const size_t n = lengths[size_t(a)];
        if (n != lengths[size_t(b)])
            return false;
        const uchar* x = m_text[size_t(a)];
        const uchar* y = m_text[size_t(b)];
        const bool fx = m_folds[size_t(a)];
        const bool fy = m_folds[size_t(b)];
        for (size_t i = 0; i < n; ++i) {
            const uchar u = fx ? kFold.map[x[i]] : x[i];
            const uchar v = fy ? kFold.map[y[i]] : y[i];
            if (u != v)
                return false;
        }
        return true;
    }

    std::vector<Key> m_keys;
    char32_t m_lastOwnFold = 0; // the last character found to be its own case fold
    // Per row: where its key bytes are, and whether they are the text itself (to fold).
    std::vector<const uchar*> m_text;
    std::vector<bool> m_folds;
    // Folded copies of texts beyond ASCII; a list of buffers, so that keys keep pointing at them.
    std::vector<std::vector<uchar>> m_folded;
};

std::vector<int> stableOrder(size_t n, bool descending,
                             const std::function<int(int, int)>& compare) {
    std::vector<int> rows(n);
    for (size_t i = 0; i < n; ++i)
        rows[i] = int(i);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int c = compare(a, b);
        return descending ? c > 0 : c < 0;
    });
    return rows;
}

} // namespace

QString shownText(const QVariant& v) {
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

int compareShownValues(const QVariant& a, const QVariant& b) {
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid()); // empty cells first
    if (isNumber(a) && isNumber(b)) {
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return QString::compare(*static_cast<const QString*>(a.constData()),
                                *static_cast<const QString*>(b.constData()), Qt::CaseInsensitive);
    return QString::compare(shownText(a), shownText(b), Qt::CaseInsensitive);
}

std::vector<int> orderValues(const std::vector<QVariant>& values, bool descending) {
    bool allText = true;
    for (const QVariant& v : values)
        allText = allText && (!v.isValid() || v.typeId() == QMetaType::QString);
    if (!allText)
        return stableOrder(values.size(), descending, [&](int a, int b) {
            return compareShownValues(values[size_t(a)], values[size_t(b)]);
        });
    TextKeys keys{values.size()};
    for (size_t r = 0; r < values.size(); ++r) {
        if (!values[r].isValid())
            keys.addEmpty(int(r));
        else
            keys.addText(int(r), *static_cast<const QString*>(values[r].constData()));
    }
    return keys.order(descending);
}

std::vector<int> orderRows(const RowStore& store, int column, bool descending) {
    const int n = store.rowCount();
    bool text = true;
    bool integer = true;
    store.forEachCell(column, [&](int, RowStore::Type t, std::string_view) {
        text = text && (t == RowStore::Type::Null || t == RowStore::Type::Text);
        integer = integer && (t == RowStore::Type::Null || t == RowStore::Type::Integer);
    });
    if (store.isHeld(column) && text) {
        TextKeys keys{size_t(n)};
        store.forEachCell(column, [&keys](int r, RowStore::Type t, std::string_view bytes) {
            if (t == RowStore::Type::Null)
                keys.addEmpty(r);
            else
                keys.addUtf8(r, bytes);
        });
        return keys.order(descending);
    }
    if (store.isHeld(column) && integer) {
        return stableOrder(size_t(n), descending, [&](int a, int b) {
            const bool ea = store.type(a, column) == RowStore::Type::Null;
            const bool eb = store.type(b, column) == RowStore::Type::Null;
            if (ea || eb)
                return int(!ea) - int(!eb);
            const qint64 x = store.integer(a, column), y = store.integer(b, column);
            return x < y ? -1 : (x > y ? 1 : 0);
        });
    }
    std::vector<QVariant> values(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        values[size_t(r)] = store.value(r, column);
    return orderValues(values, descending);
}

} // namespace platform
