#include "platform/draw2d.h"

#include <GL/glew.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "platform/degmath.h"
#include "platform/font8x16.h"
#include "platform/graphics.h"

namespace kestrel {

namespace {

// Font atlas: 16 x 6 cells of 8 x 16 pixels (characters 32..127) in a 128 x 128 alpha texture.
constexpr int kAtlasSize = 128;
constexpr int kAtlasColumns = kAtlasSize / FONT8X16_WIDTH;

struct DrawState {
    float red = 1, green = 1, blue = 1;
    float alpha = 1;
    int blend = DRAW_BLEND_SOLID;
    GLuint font_texture = 0;
    GLuint image_texture = 0;  // scratch texture that draw_pixmap uploads into
    unsigned generation = 0;   // context generation the two names belong to
};

DrawState g_draw;

// Blending for the current mode. A glyph's empty pixels are always discarded by the alpha
// test, so text never paints its cell background.
void ApplyBlend(bool text) {
    switch (g_draw.blend) {
    case DRAW_BLEND_MASK:
        glDisable(GL_BLEND);
        break;
    case DRAW_BLEND_ALPHA:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case DRAW_BLEND_LIGHT:
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case DRAW_BLEND_SHADE:
        glEnable(GL_BLEND);
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        break;
    default:  // DRAW_BLEND_SOLID
        glDisable(GL_BLEND);
        break;
    }
    if (g_draw.blend == DRAW_BLEND_MASK) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GEQUAL, 0.5f);
    } else if (text) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.0f);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
}

void ApplyColor() { glColor4f(g_draw.red, g_draw.green, g_draw.blue, g_draw.alpha); }

void PrepareUntextured() {
    glDisable(GL_TEXTURE_2D);
    ApplyBlend(false);
    ApplyColor();
}

void SetNearestClamp() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Forgets the names of an older context: they died with it.
void ForgetOldNames() {
    const unsigned current = graphics_context_generation();
    if (g_draw.generation == current) return;
    graphics_delete_names(GL_NAME_TEXTURE, g_draw.generation, &g_draw.font_texture, 1);
    graphics_delete_names(GL_NAME_TEXTURE, g_draw.generation, &g_draw.image_texture, 1);
    g_draw.generation = current;
}

// Binds the font atlas to GL_TEXTURE_2D, building it on first use.
void BindFont() {
    ForgetOldNames();
    if (g_draw.font_texture != 0) {
        glBindTexture(GL_TEXTURE_2D, g_draw.font_texture);
        return;
    }
    std::vector<std::uint8_t> atlas(kAtlasSize * kAtlasSize, 0);
    for (int c = FONT8X16_FIRST; c <= FONT8X16_LAST; ++c) {
        const int cell = c - FONT8X16_FIRST;
        const int x0 = (cell % kAtlasColumns) * FONT8X16_WIDTH;
        const int y0 = (cell / kAtlasColumns) * FONT8X16_HEIGHT;
        const std::uint8_t* rows = font8x16_glyph(c);
        for (int r = 0; r < FONT8X16_HEIGHT; ++r)
            for (int x = 0; x < FONT8X16_WIDTH; ++x)
                if (rows[r] & (0x80 >> x)) atlas[(y0 + r) * kAtlasSize + x0 + x] = 255;
    }
    glGenTextures(1, &g_draw.font_texture);
    glBindTexture(GL_TEXTURE_2D, g_draw.font_texture);
    SetNearestClamp();
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, kAtlasSize, kAtlasSize, 0, GL_ALPHA, GL_UNSIGNED_BYTE, atlas.data());
    glPopClientAttrib();
}

// One textured quad per character cell; the font texture must be bound. UTF-8 sequences
// count as one cell each; cells without a glyph are left empty.
void EmitGlyphs(const std::string& text, float x, float y) {
    constexpr float du = float(FONT8X16_WIDTH) / kAtlasSize, dv = float(FONT8X16_HEIGHT) / kAtlasSize;
    glBegin(GL_QUADS);
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // UTF-8 continuation byte
        if (c >= FONT8X16_FIRST && c <= FONT8X16_LAST) {
            const int cell = c - FONT8X16_FIRST;
            const float u = (cell % kAtlasColumns) * du, v = (cell / kAtlasColumns) * dv;
            glTexCoord2f(u, v);
            glVertex2f(x, y);
            glTexCoord2f(u, v + dv);
            glVertex2f(x, y + FONT8X16_HEIGHT);
            glTexCoord2f(u + du, v + dv);
            glVertex2f(x + FONT8X16_WIDTH, y + FONT8X16_HEIGHT);
            glTexCoord2f(u + du, v);
            glVertex2f(x + FONT8X16_WIDTH, y);
        }
        x += FONT8X16_WIDTH;
    }
    glEnd();
}

struct PixelLayout {
    GLenum internal = 0, format = 0;
};

PixelLayout LayoutOf(int format) {
    switch (format) {
    case PF_I8: return {GL_LUMINANCE8, GL_LUMINANCE};
    case PF_A8: return {GL_ALPHA8, GL_ALPHA};  // white with alpha under GL_REPLACE
    case PF_BGR888: return {GL_RGB8, GL_BGR};
    case PF_RGB888: return {GL_RGB8, GL_RGB};
    case PF_BGRA8888: return {GL_RGBA8, GL_BGRA};
    case PF_RGBA8888: return {GL_RGBA8, GL_RGBA};
    default: return {};
    }
}

// Uploads the pixmap into the scratch texture; GL reads the rows through the pixmap's pitch.
void UploadImage(const TPixmap& p, const PixelLayout& layout) {
    ForgetOldNames();
    if (g_draw.image_texture == 0) {
        glGenTextures(1, &g_draw.image_texture);
        glBindTexture(GL_TEXTURE_2D, g_draw.image_texture);
        SetNearestClamp();
    } else {
        glBindTexture(GL_TEXTURE_2D, g_draw.image_texture);
    }
    const int bpp = p.BytesPerPixel();
    const int row_bytes = p.width * bpp;
    int alignment = 0, row_length = 0;
    for (int a : {8, 4, 2, 1})
        if (p.pitch == (row_bytes + a - 1) / a * a) {
            alignment = a;
            break;
        }
    std::vector<std::uint8_t> packed;  // only for a pitch GL cannot express
    const std::uint8_t* source = p.pixels;
    if (alignment == 0 && p.pitch % bpp == 0) {
        alignment = 1;
        row_length = p.pitch / bpp;
    } else if (alignment == 0) {
        alignment = 1;
        packed.resize(static_cast<std::size_t>(row_bytes) * p.height);
        for (int y = 0; y < p.height; ++y)
            std::copy_n(p.RowAddress(y), row_bytes, packed.data() + static_cast<std::size_t>(y) * row_bytes);
        source = packed.data();
    }
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(layout.internal), p.width, p.height, 0, layout.format,
                 GL_UNSIGNED_BYTE, source);
    glPopClientAttrib();
}

}  // namespace

void draw_set_color(int r, int g, int b) {
    g_draw.red = r / 255.0f;
    g_draw.green = g / 255.0f;
    g_draw.blue = b / 255.0f;
}

void draw_set_alpha(float alpha) { g_draw.alpha = alpha; }

void draw_set_blend(int mode) {
    if (mode < DRAW_BLEND_MASK || mode > DRAW_BLEND_SHADE) return;  // unknown mode: keep the current one
    g_draw.blend = mode;
}

void draw_line(float x1, float y1, float x2, float y2, int last_pixel) {
    if (!graphics_has_context()) return;
    PrepareUntextured();
    // Through pixel centres, from a quarter pixel before the first centre to a quarter pixel
    // before the last one along the major axis: no centre lies on an end, so the pixels lit
    // do not depend on how the driver breaks ties. A point adds the last pixel on request.
    const float dx = x2 - x1, dy = y2 - y1;
    const float major = std::max(std::fabs(dx), std::fabs(dy));
    if (major > 0) {
        const float t0 = -0.25f / major, t1 = 1 - 0.25f / major;
        glBegin(GL_LINES);
        glVertex2f(x1 + 0.5f + dx * t0, y1 + 0.5f + dy * t0);
        glVertex2f(x1 + 0.5f + dx * t1, y1 + 0.5f + dy * t1);
        glEnd();
    }
    if (last_pixel) {
        glBegin(GL_POINTS);
        glVertex2f(x2 + 0.5f, y2 + 0.5f);
        glEnd();
    }
}

void draw_rect(float x, float y, float width, float height) {
    if (!graphics_has_context()) return;
    PrepareUntextured();
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x, y + height);
    glVertex2f(x + width, y + height);
    glVertex2f(x + width, y);
    glEnd();
}

void draw_oval(float x, float y, float width, float height) {
    if (!graphics_has_context()) return;
    PrepareUntextured();
    const float rx = width / 2, ry = height / 2, cx = x + rx, cy = y + ry;
    // About one segment per pixel of circumference, at least 12.
    const double around = 3.14159265358979 * (std::fabs(rx) + std::fabs(ry));
    const int segments = std::clamp(static_cast<int>(std::ceil(around)), 12, 1024);
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(cx, cy);
    for (int i = 0; i <= segments; ++i) {
        const double a = 360.0 * i / segments;
        glVertex2f(cx + rx * static_cast<float>(cos_deg(a)), cy + ry * static_cast<float>(sin_deg(a)));
    }
    glEnd();
}

void draw_text(const std::string& text, float x, float y) {
    if (!graphics_has_context() || text.empty()) return;
    glEnable(GL_TEXTURE_2D);
    BindFont();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    ApplyBlend(true);
    ApplyColor();
    EmitGlyphs(text, x, y);
}

int draw_text_width(const std::string& text) {
    int cells = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++cells;
    return cells * FONT8X16_WIDTH;
}

int draw_text_height(const std::string&) { return FONT8X16_HEIGHT; }

void draw_pixmap(const TPixmap& p, float x, float y) {
    if (!graphics_has_context() || p.width <= 0 || p.height <= 0 || !p.pixels) return;
    const PixelLayout layout = LayoutOf(p.format);
    if (layout.format == 0) return;  // unknown pixel format
    assert(p.pitch >= p.width * p.BytesPerPixel() && "draw_pixmap: pitch shorter than a row");
    glEnable(GL_TEXTURE_2D);
    UploadImage(p, layout);
    // The pixmap's own pixels, untinted (alpha-only pixmaps show white).
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    ApplyBlend(false);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x, y);
    glTexCoord2f(0, 1);
    glVertex2f(x, y + p.height);
    glTexCoord2f(1, 1);
    glVertex2f(x + p.width, y + p.height);
    glTexCoord2f(1, 0);
    glVertex2f(x + p.width, y);
    glEnd();
}

void draw_text_overlay(const std::string& text, int x, int y) {
    if (!graphics_has_context()) return;
    // Whatever 3D state is current: the text is drawn flat, unlit, untested and filled,
    // in the current GL colour and blend function; all of it is restored afterwards.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_SCISSOR_BIT |
                 GL_VIEWPORT_BIT | GL_TEXTURE_BIT | GL_TRANSFORM_BIT | GL_LIGHTING_BIT | GL_FOG_BIT);
    glViewport(0, 0, graphics_width(), graphics_height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_TEXTURE_2D);
    BindFont();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, graphics_width(), graphics_height(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();

    EmitGlyphs(text, static_cast<float>(x), static_cast<float>(y));

    glPopMatrix();  // GL_TEXTURE
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, g_draw.font_texture);
}

void draw_reset_state() {
    if (!graphics_has_context()) return;
    const int w = graphics_width(), h = graphics_height();
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);  // window pixels, y down
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (GLenum cap : {GL_DEPTH_TEST, GL_LIGHTING, GL_TEXTURE_2D, GL_CULL_FACE, GL_FOG, GL_SCISSOR_TEST,
                       GL_LINE_SMOOTH, GL_POINT_SMOOTH, GL_POLYGON_SMOOTH})
        glDisable(cap);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1);
    glPointSize(1);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    ApplyBlend(false);
    ApplyColor();
}

void draw_release_gl() {
    graphics_delete_names(GL_NAME_TEXTURE, g_draw.generation, &g_draw.font_texture, 1);
    graphics_delete_names(GL_NAME_TEXTURE, g_draw.generation, &g_draw.image_texture, 1);
}

}  // namespace kestrel
