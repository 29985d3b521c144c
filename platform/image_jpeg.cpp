// JPEG reading through libjpeg. Errors leave by longjmp from the error manager, so each stage
// that can fail runs in its own small function holding the setjmp and only trivial locals.
// Warnings (premature end of data, corrupt segments) count as failures: a damaged file gives
// null instead of a partly grey image.

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>  // after jpeglib.h: the message codes

#include "platform/image_readers.h"
#include "platform/system.h"

namespace kestrel {

namespace {

struct JpegErrors {
    jpeg_error_mgr mgr;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    bool data_ended;  // the data cannot reach the image's last row: said when decoding stops
};

JpegErrors* errors_of(j_common_ptr ci) { return reinterpret_cast<JpegErrors*>(ci->err); }

[[noreturn]] void jpeg_fail(j_common_ptr ci) { std::longjmp(errors_of(ci)->jump, 1); }

// True when the arithmetic decoder has met a marker other than a restart before the last row
// of its scan: the rows left would be made from nothing.
bool jpeg_arith_data_ended(j_decompress_ptr ci) {
    const int marker = ci->unread_marker;
    const bool restart = marker >= 0xD0 && marker <= 0xD7;
    return ci->arith_code && marker != 0 && !restart && ci->input_iMCU_row + 1 < ci->total_iMCU_rows;
}

void jpeg_message(j_common_ptr ci, int level) {
    if (level >= 0) return;
    // A warning: the data is damaged. Running out of it is said as such.
    const int code = ci->err->msg_code;
    if (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF) errors_of(ci)->data_ended = true;
    jpeg_fail(ci);
}

void jpeg_quiet(j_common_ptr) {}

[[noreturn]] void jpeg_data_ended(j_common_ptr ci) {
    errors_of(ci)->data_ended = true;
    jpeg_fail(ci);
}

// Called between rows, of each scan while the whole file is read in and of the output after.
// Huffman-coded data that runs out raises the decoder's own warning. The arithmetic decoder
// meets the end of its data without one (it reads zeros past a marker, which is legal), so
// here its data ends early when it has met the marker before the last row of the scan was
// decoded. One row of grace covers the bytes the decoder reads ahead.
void jpeg_check_data(j_common_ptr common) {
    if (jpeg_arith_data_ended(reinterpret_cast<j_decompress_ptr>(common))) jpeg_data_ended(common);
}

// False when the file is too short to hold its image: the first scan of each component codes
// every block of it in at least one bit with Huffman tables (a decoder short of data warns),
// so a component needs at least one byte per 8 blocks. Arithmetic-coded files are held to the
// same: nothing else bounds the image they can claim from a few bytes.
bool jpeg_long_enough(const jpeg_decompress_struct* ci, std::size_t size) {
    for (int i = 0; i < ci->num_components; ++i) {
        const jpeg_component_info& c = ci->comp_info[i];
        const unsigned long long blocks = static_cast<unsigned long long>(c.width_in_blocks) * c.height_in_blocks;
        if (static_cast<unsigned long long>(size) * 8 < blocks) return false;
    }
    return true;
}

bool jpeg_stage_header(jpeg_decompress_struct* ci, JpegErrors* err, const std::uint8_t* data, std::size_t size) {
    if (setjmp(err->jump)) return false;
    jpeg_create_decompress(ci);
    jpeg_mem_src(ci, data, static_cast<unsigned long>(size));
    jpeg_read_header(ci, TRUE);
    if (!image_size_allowed(ci->image_width, ci->image_height, "JPEG")) return false;
    if (!jpeg_long_enough(ci, size)) jpeg_data_ended(reinterpret_cast<j_common_ptr>(ci));
    if (ci->num_components == 1) {
        ci->out_color_space = JCS_GRAYSCALE;
    } else if (ci->jpeg_color_space == JCS_YCbCr || ci->jpeg_color_space == JCS_RGB) {
        ci->out_color_space = JCS_RGB;
    } else {
        return false;  // CMYK and YCCK have no RGB conversion here
    }
    ci->progress = &err->progress;
    jpeg_start_decompress(ci);  // a file of several scans is read in whole here
    return true;
}

// The first row into `row`, checked like every other; the image is only taken after it.
bool jpeg_stage_first_row(jpeg_decompress_struct* ci, JpegErrors* err, JSAMPROW row) {
    if (setjmp(err->jump)) return false;
    jpeg_read_scanlines(ci, &row, 1);
    jpeg_check_data(reinterpret_cast<j_common_ptr>(ci));
    return true;
}

bool jpeg_stage_rows(jpeg_decompress_struct* ci, JpegErrors* err, TPixmap* out) {
    if (setjmp(err->jump)) return false;
    while (ci->output_scanline < ci->output_height) {
        JSAMPROW row = out->RowAddress(static_cast<int>(ci->output_scanline));
        jpeg_read_scanlines(ci, &row, 1);
    }
    jpeg_finish_decompress(ci);
    return true;
}

}  // namespace

PixmapPtr image_read_jpeg(const std::uint8_t* data, std::size_t size) {
    if (size < 3 || data[0] != 0xFF || data[1] != 0xD8) return nullptr;  // no start-of-image marker
    jpeg_decompress_struct ci{};
    JpegErrors err{};
    ci.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.emit_message = jpeg_message;
    err.mgr.output_message = jpeg_quiet;
    err.progress.progress_monitor = jpeg_check_data;
    PixmapPtr out;
    if (jpeg_stage_header(&ci, &err, data, size)) {
        const int format = ci.output_components == 1 ? PF_I8 : ci.output_components == 3 ? PF_RGB888 : 0;
        const std::size_t row_bytes = static_cast<std::size_t>(ci.output_width) * ci.output_components;
        std::unique_ptr<JSAMPLE[]> first(format ? new (std::nothrow) JSAMPLE[row_bytes] : nullptr);
        if (format && !first) image_log_no_memory(ci.output_width, ci.output_height, "JPEG");
        if (first && jpeg_stage_first_row(&ci, &err, first.get()))
            out = image_pixmap_create(static_cast<int>(ci.output_width), static_cast<int>(ci.output_height), format,
                                      "JPEG");
        if (out) {  // every row is written by the decoder or the image is dropped
            std::memcpy(out->RowAddress(0), first.get(), row_bytes);
            if (!jpeg_stage_rows(&ci, &err, out.get())) out.reset();
        }
    }
    // Zeros read past the end can make codes the arithmetic decoder refuses before a row ends.
    if (!out && !err.data_ended && jpeg_arith_data_ended(&ci)) err.data_ended = true;
    if (err.data_ended)
        debug_log("ERROR: Damaged image: JPEG data ends before its last row (" + std::to_string(ci.image_width) + "x" +
                  std::to_string(ci.image_height) + ")");
    jpeg_destroy_decompress(&ci);
    return out;
}

}  // namespace kestrel
