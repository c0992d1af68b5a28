// JPEG pictures through libjpeg, row by row into the scaler. The codec leaves by longjmp on an
// error, so everything that must survive one lives in a JpegJob on the heap, and no object
// with a destructor is created between setjmp and the codec calls.
#include "platform/pictures/PictureDecoders.h"
#include "platform/pictures/RowScaler.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace platform::decoders {

namespace {

// A genuine progressive picture has a handful of scans; thousands of them only make a small
// file cost minutes of decoding.
constexpr int kMaxScans = 1000;
constexpr size_t kInputChunk = 64 * 1024;

struct JpegJob {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errorManager{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    bool created = false;
    bool startOfFile = true;
    QIODevice* device = nullptr;
    std::vector<JOCTET> input = std::vector<JOCTET>(kInputChunk);
    std::vector<uint8_t> line;
    std::vector<uint8_t> rgb;
    std::unique_ptr<RowScaler> scaler;
    QString refusal; // set when the picture is refused for its size
};

JpegJob* jobOf(j_common_ptr info) {
    return static_cast<JpegJob*>(info->client_data);
}

void onError(j_common_ptr info) {
    JpegJob* job = jobOf(info);
    (*info->err->format_message)(info, job->message);
    std::longjmp(job->jump, 1);
}

// Warnings (a cut-off file, a damaged segment) leave the picture readable, as other readers do.
void onMessage(j_common_ptr) {}

void onProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) {
        JpegJob* job = jobOf(info);
        std::snprintf(job->message, sizeof job->message, "more than %d scans", kMaxScans);
        std::longjmp(job->jump, 1);
    }
}

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
    JpegJob* job = jobOf(reinterpret_cast<j_common_ptr>(info));
    qint64 got =
        job->device->read(reinterpret_cast<char*>(job->input.data()), qint64(job->input.size()));
    if (got <= 0) {
        if (job->startOfFile)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        // An end-of-image marker in place of the missing data, as the codec's own sources do.
        job->input[0] = JOCTET(0xFF);
        job->input[1] = JOCTET(JPEG_EOI);
        got = 2;
    }
    job->startOfFile = false;
    job->source.next_input_byte = job->input.data();
    job->source.bytes_in_buffer = size_t(got);
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
    if (count <= 0)
        return;
    JpegJob* job = jobOf(reinterpret_cast<j_common_ptr>(info));
    while (size_t(count) > job->source.bytes_in_buffer) {
        count -= long(job->source.bytes_in_buffer);
        fillInput(info);
    }
    job->source.next_input_byte += count;
    job->source.bytes_in_buffer -= size_t(count);
}

void termSource(j_decompress_ptr) {}

// What the codec holds for a picture that it must read whole before it can give out a row:
// the coefficients of every block of every component.
int64_t coefficientBytes(const jpeg_decompress_struct& info) {
    int64_t total = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const int64_t h = component.h_samp_factor;
        const int64_t v = component.v_samp_factor;
        const int64_t across = (int64_t(component.width_in_blocks) + h - 1) / h * h;
        const int64_t down = (int64_t(component.height_in_blocks) + v - 1) / v * v;
        total += across * down * int64_t(sizeof(JBLOCK));
    }
    return total;
}

// The decoder's own reduction: 1/2, 1/4 or 1/8, as far as the result stays at least the
// wanted size.
unsigned int reductionFor(const QSize& stored, const QSize& wanted) {
    const int factor = std::min(stored.width() / wanted.width(), stored.height() / wanted.height());
    if (factor < 2)
        return 1;
    if (factor < 4)
        return 2;
    if (factor < 8)
        return 4;
    return 8;
}

void toRgb(const jpeg_decompress_struct& info, const uint8_t* in, uint8_t* out) {
    const JDIMENSION width = info.output_width;
    if (info.out_color_space == JCS_GRAYSCALE) {
        for (JDIMENSION x = 0; x < width; ++x, out += 3)
            out[0] = out[1] = out[2] = in[x];
    } else {
        // Stored inverted, as the common writers of CMYK JPEGs do.
        for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
            const unsigned k = in[3];
            out[0] = uint8_t(k * in[0] / 255);
            out[1] = uint8_t(k * in[1] / 255);
            out[2] = uint8_t(k * in[2] / 255);
        }
    }
}

bool run(JpegJob* job, const SizeRule& sizeFor) {
    jpeg_decompress_struct& info = job->info;
    info.err = jpeg_std_error(&job->errorManager);
    job->errorManager.error_exit = onError;
    job->errorManager.output_message = onMessage;
    if (setjmp(job->jump)) {
        if (job->created)
            jpeg_destroy_decompress(&job->info);
        job->created = false;
        return false;
    }
    // Set first: the codec keeps it when it creates its state, and its errors need it.
    info.client_data = job;
    jpeg_create_decompress(&info);
    job->created = true;
    job->source.init_source = initSource;
    job->source.fill_input_buffer = fillInput;
    job->source.skip_input_data = skipInput;
    job->source.resync_to_restart = jpeg_resync_to_restart;
    job->source.term_source = termSource;
    info.src = &job->source;
    job->progress.progress_monitor = onProgress;
    info.progress = &job->progress;

    jpeg_read_header(&info, TRUE);
    const QSize stored(int(info.image_width), int(info.image_height));
    if (jpeg_has_multiple_scans(&info) && coefficientBytes(info) > kPictureBufferLimit) {
        job->refusal = tooLargeReason(stored);
        jpeg_destroy_decompress(&info);
        job->created = false;
        return false;
    }
    const QSize wanted = sizeFor(stored);
    if (wanted.isEmpty() || !resultFits(wanted)) {
        if (wanted.isEmpty())
            std::snprintf(job->message, sizeof job->message, "no size to decode to");
        else
            job->refusal = tooLargeReason(wanted);
        jpeg_destroy_decompress(&info);
        job->created = false;
        return false;
    }
    // Whatever else the codec would keep of the whole picture stops it with an error.
    info.mem->max_memory_to_use = long(kPictureBufferLimit + (int64_t(16) << 20));

    switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        info.out_color_space = JCS_GRAYSCALE;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        info.out_color_space = JCS_CMYK;
        break;
    default:
        info.out_color_space = JCS_EXT_RGB;
        break;
    }
    info.scale_num = 1;
    info.scale_denom = reductionFor(stored, wanted);

    jpeg_start_decompress(&info);
    const QSize decoded(int(info.output_width), int(info.output_height));
    job->scaler = std::make_unique<RowScaler>(decoded, wanted);
    job->line.resize(size_t(info.output_width) * size_t(info.output_components));
    const bool direct = info.out_color_space == JCS_EXT_RGB;
    if (!direct)
        job->rgb.resize(size_t(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = job->line.data();
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
        if (direct) {
            job->scaler->addRow(job->line.data());
        } else {
            toRgb(info, job->line.data(), job->rgb.data());
            job->scaler->addRow(job->rgb.data());
        }
    }
    jpeg_destroy_decompress(&info);
    job->created = false;
    return true;
}

} // namespace

QImage decodeJpeg(QIODevice& device, const SizeRule& sizeFor, QString* error) {
    const auto job = std::make_unique<JpegJob>();
    job->device = &device;
    if (!run(job.get(), sizeFor)) {
        if (error)
            *error =
                !job->refusal.isEmpty()
                    ? job->refusal
                    : QStringLiteral("JPEG error: %1").arg(QString::fromLocal8Bit(job->message));
        return QImage();
    }
    return job->scaler->result();
}

} // namespace platform::decoders
