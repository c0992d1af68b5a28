/*
 * Resamples rows by area averaging with exact integer overlaps. The constructor builds, once, a
 * span for each target column: the run of source pixels it overlaps and each one's share of its
 * width. addRow squeezes every incoming row across into m_row with those weights, adds it into
 * m_accumulator weighted by its vertical overlap with the current target row, and emitRow writes
 * and clears that target row once its band has fully arrived. Rows must come top to bottom; equal
 * sizes skip the tables and copy rows straight in.
 */
#include "platform/pictures/RowScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

// Positions are kept as whole numbers: across, source pixel x covers [x·w, (x+1)·w) and target
// pixel i covers [i·W, (i+1)·W) of the same line, so every overlap is exact; down likewise.

RowScaler::RowScaler(const QSize& source, const QSize& target)
    : m_source(source), m_size(target), m_target(target, QImage::Format_RGB888) {
    m_target.fill(Qt::black);
    const int64_t sourceWidth = source.width();
    const int64_t width = target.width();
    // With equal sizes or a null target (an empty size) no tables are built; addRow checks the
    // same two cases.
    if (source == target || m_target.isNull())
        return;
    m_spans.resize(size_t(width));
    for (int64_t i = 0; i < width; ++i) {
        const int64_t lo = i * sourceWidth;
        const int64_t hi = (i + 1) * sourceWidth;
        Span& span = m_spans[size_t(i)];
        // Example, 5 source pixels to 2: column 0 covers [0,5), so first is 0, last is 4/2 = 2,
        // count 3, with overlaps 2, 2 and 1.
        span.first = int(lo / width);
        const int last = int((hi - 1) / width);
        span.count = last - span.first + 1;
        span.weights = int(m_weights.size());
        for (int64_t x = span.first; x <= last; ++x) {
            const int64_t covered = std::min(hi, (x + 1) * width) - std::max(lo, x * width);
            // Dividing by the source width makes each span's weights sum to 1, here 2/5, 2/5 and
            // 1/5.
            m_weights.push_back(float(double(covered) / double(sourceWidth)));
        }
    }
    m_row.assign(size_t(width) * 3, 0.0f);
    m_accumulator.assign(size_t(width) * 3, 0.0f);
}

void RowScaler::addRow(const uint8_t* rgb) {
    if (m_sourceRow >= m_source.height() || m_target.isNull())
        return;
    const int y = m_sourceRow++;
    if (m_source == m_size) {
        std::memcpy(m_target.scanLine(y), rgb, size_t(m_size.width()) * 3);
        return;
    }

    float* across = m_row.data();
    for (const Span& span : m_spans) {
        const uint8_t* pixel = rgb + size_t(span.first) * 3;
        const float* weight = m_weights.data() + span.weights;
        float r = 0, g = 0, b = 0;
        for (int k = 0; k < span.count; ++k, pixel += 3) {
            r += weight[k] * pixel[0];
            g += weight[k] * pixel[1];
            b += weight[k] * pixel[2];
        }
        across[0] = r;
        across[1] = g;
        across[2] = b;
        across += 3;
    }

    const int64_t sourceHeight = m_source.height();
    const int64_t height = m_size.height();
    const int64_t rowTop = y * height;
    const int64_t rowBottom = (y + 1) * height;
    const size_t values = m_row.size();
    while (m_targetRow < m_size.height()) {
        const int64_t top = m_targetRow * sourceHeight;
        const int64_t bottom = (m_targetRow + 1) * sourceHeight;
        const int64_t covered = std::min(bottom, rowBottom) - std::max(top, rowTop);
        if (covered > 0) {
            const float weight = float(double(covered) / double(sourceHeight));
            for (size_t i = 0; i < values; ++i)
                m_accumulator[i] += weight * m_row[i];
        }
        // When enlarging, one source row can complete several target rows, so the loop goes on
        // until a target band reaches past this row.
        if (bottom > rowBottom)
            break;
        emitRow();
    }
}

void RowScaler::emitRow() {
    uint8_t* out = m_target.scanLine(m_targetRow++);
    for (size_t i = 0; i < m_accumulator.size(); ++i) {
        // The clamp keeps float rounding error from wrapping past 0 or 255.
        out[i] = uint8_t(std::clamp(std::lrint(m_accumulator[i]), 0L, 255L));
        m_accumulator[i] = 0;
    }
}

} // namespace platform
