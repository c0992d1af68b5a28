// PNG pictures through libpng, row by row into the scaler, so that a large picture is never
// held whole. libpng leaves by longjmp on an error: everything that must survive one lives in
// a PngJob on the heap.
#include "platform/pictures/PictureDecoders.h"
#include "platform/pictures/RowScaler.h"

#include <memory>
#include <vector>

#include <png.h>

namespace platform::decoders {

namespace {

// Text and profile chunks are decompressed into memory; a few megabytes is plenty for any
// real one and keeps a small file from inflating into a huge one.
constexpr png_alloc_size_t kChunkLimit = 8 * 1024 * 1024;
constexpr png_uint_32 kChunkCountLimit = 1000;

struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    QIODevice* device = nullptr;
    QString message;
    QString refusal;
    std::unique_ptr<RowScaler> scaler;
    std::vector<png_byte> row;
    std::vector<png_byte> rgb;
    std::vector<png_byte> whole;
    std::vector<png_bytep> rows;

    ~PngJob() {
        if (png)
            png_destroy_read_struct(&png, &info, nullptr);
    }
};

void onError(png_structp png, png_const_charp text) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    job->message = QString::fromLatin1(text);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readInput(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (job->device->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "the file ends early");
}

// Transparent parts come out white: each pixel is laid over white by its opacity.
void overWhite(const png_byte* rgba, png_byte* rgb, png_uint_32 width) {
    for (png_uint_32 x = 0; x < width; ++x, rgba += 4, rgb += 3) {
        const unsigned alpha = rgba[3];
        const unsigned white = 255 * (255 - alpha);
        rgb[0] = png_byte((rgba[0] * alpha + white + 127) / 255);
        rgb[1] = png_byte((rgba[1] * alpha + white + 127) / 255);
        rgb[2] = png_byte((rgba[2] * alpha + white + 127) / 255);
    }
}

void feed(PngJob* job, const png_byte* row, int channels, png_uint_32 width) {
    if (channels == 3) {
        job->scaler->addRow(row);
    } else {
        overWhite(row, job->rgb.data(), width);
        job->scaler->addRow(job->rgb.data());
    }
}

bool run(PngJob* job, const SizeRule& sizeFor) {
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, onError, onWarning);
    if (!job->png) {
        job->message = QStringLiteral("cannot start the PNG decoder");
        return false;
    }
    job->info = png_create_info_struct(job->png);
    if (!job->info) {
        job->message = QStringLiteral("cannot start the PNG decoder");
        return false;
    }
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_structp png = job->png;
    png_infop info = job->info;
    png_set_read_fn(png, job, readInput);
    png_set_chunk_malloc_max(png, kChunkLimit);
    png_set_chunk_cache_max(png, kChunkCountLimit);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    const QSize stored(static_cast<int>(width), static_cast<int>(height));

    // Everything becomes 8-bit RGB, with an alpha channel where the picture has transparency.
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (channels != 3 && channels != 4) {
        job->message = QStringLiteral("unexpected PNG layout");
        return false;
    }

    // An interlaced picture comes in passes over the whole picture: it must be held whole.
    if (passes > 1 && int64_t(rowBytes) * int64_t(height) > kPictureBufferLimit) {
        job->refusal = tooLargeReason(stored);
        return false;
    }
    const QSize wanted = sizeFor(stored);
    if (wanted.isEmpty()) {
        job->message = QStringLiteral("no size to decode to");
        return false;
    }
    if (!resultFits(wanted)) {
        job->refusal = tooLargeReason(wanted);
        return false;
    }

    job->scaler = std::make_unique<RowScaler>(stored, wanted);
    if (channels == 4)
        job->rgb.resize(size_t(width) * 3);
    if (passes > 1) {
        job->whole.resize(rowBytes * height);
        job->rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            job->rows[y] = job->whole.data() + size_t(y) * rowBytes;
        png_read_image(png, job->rows.data());
        for (png_uint_32 y = 0; y < height; ++y)
            feed(job, job->rows[y], channels, width);
    } else {
        job->row.resize(rowBytes);
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, job->row.data(), nullptr);
            feed(job, job->row.data(), channels, width);
        }
    }
    return true;
}

} // namespace

QImage decodePng(QIODevice& device, const SizeRule& sizeFor, QString* error) {
    const auto job = std::make_unique<PngJob>();
    job->device = &device;
    if (!run(job.get(), sizeFor)) {
        if (error)
            *error = !job->refusal.isEmpty() ? job->refusal
                                             : QStringLiteral("PNG error: %1").arg(job->message);
        return QImage();
    }
    return job->scaler->result();
}

} // namespace platform::decoders
