// JPEG reading through libjpeg. Errors leave by longjmp from the error manager, so each stage
// that can fail runs in its own small function holding the setjmp and only trivial locals.
// Warnings (premature end of data, corrupt segments) count as failures: a damaged file gives
// null instead of a partly grey image.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/image_readers.h"

namespace kestrel {

namespace {

struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr ci) { std::longjmp(reinterpret_cast<JpegErrors*>(ci->err)->jump, 1); }

void jpeg_message(j_common_ptr ci, int level) {
    if (level < 0) jpeg_fail(ci);  // a warning: the data is damaged
}

void jpeg_quiet(j_common_ptr) {}

bool jpeg_stage_header(jpeg_decompress_struct* ci, JpegErrors* err, const std::uint8_t* data, std::size_t size) {
    if (setjmp(err->jump)) return false;
    jpeg_create_decompress(ci);
    jpeg_mem_src(ci, data, static_cast<unsigned long>(size));
    jpeg_read_header(ci, TRUE);
    if (!image_size_allowed(ci->image_width, ci->image_height, "JPEG")) return false;
    if (ci->num_components == 1) {
        ci->out_color_space = JCS_GRAYSCALE;
    } else if (ci->jpeg_color_space == JCS_YCbCr || ci->jpeg_color_space == JCS_RGB) {
        ci->out_color_space = JCS_RGB;
    } else {
        return false;  // CMYK and YCCK have no RGB conversion here
    }
    jpeg_start_decompress(ci);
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
    PixmapPtr out;
    if (jpeg_stage_header(&ci, &err, data, size)) {
        const int format = ci.output_components == 1 ? PF_I8 : ci.output_components == 3 ? PF_RGB888 : 0;
        // Every row is written by the decoder or the image is dropped: no zero fill first.
        if (format) out = pixmap_create_unfilled(static_cast<int>(ci.output_width), static_cast<int>(ci.output_height), format);
        if (out && !jpeg_stage_rows(&ci, &err, out.get())) out.reset();
    }
    jpeg_destroy_decompress(&ci);
    return out;
}

}  // namespace kestrel
