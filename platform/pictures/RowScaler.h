#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace platform {

// Resamples a picture that arrives one row at a time, top to bottom, to another size, so that
// a picture far larger than its result never has to be held whole. Every target pixel is the
// average of the source area it covers, edge pixels weighted by the part of them that falls
// inside (the area-averaging filter that smooth down-scaling uses); equal sizes copy the
// pixels unchanged. Rows are 8-bit RGB, three bytes a pixel.
class RowScaler {
public:
    RowScaler(const QSize& source, const QSize& target);

    // Takes the next source row of source.width() pixels. Rows beyond source.height() are
    // ignored.
    void addRow(const uint8_t* rgb);

    // The target picture (24-bit RGB). Rows the source never delivered stay black.
    QImage result() const { return m_target; }

private:
    struct Span {
        int first = 0;
        int count = 0;
        int weights = 0; // index of the first weight
    };

    void emitRow();

    QSize m_source;
    QSize m_size;
    QImage m_target;
    std::vector<Span> m_spans;
    std::vector<float> m_weights;
    std::vector<float> m_row;         // the current source row, scaled across
    std::vector<float> m_accumulator; // the target row being filled
    int m_sourceRow = 0;
    int m_targetRow = 0;
};

} // namespace platform
