// TMesh::Update: draws one mesh through the fixed-function pipeline.
//
// Expects the projection and view matrices set, GetBounds and Alpha called for this frame and
// the engine's start-up GL state (lighting, depth test, culling, normalize, the vertex, colour
// and normal client arrays, alpha function GEQUAL 0.5). Leaves depth test and mask, blending,
// colour material, shade model, culling, light-model ambient, front material, alpha test, the
// active texture unit and the matrix mode as the last surface set them; fog as it was at entry.
// Allocates nothing: the surfaces are walked in place, opaque first, then blended.
#include <GL/glew.h>

#include <algorithm>
#include <cstdint>

#include "engine/Brush.h"
#include "engine/Global.h"
#include "engine/HardwareInfo.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"
#include "engine/Texture.h"

namespace kestrel {

namespace {

// Surfaces of this many triangles or more are drawn from GL buffer objects.
constexpr int kBufferTriangles = 250;
constexpr int kMaxLayers = 8;

// Stands in for a missing entity or surface brush.
const TBrush& DefaultBrush() {
    static const TBrush brush;
    return brush;
}

// The entity brush merged with a surface brush (entity fade taken off the alpha).
struct Material {
    float red, green, blue, alpha, shine;
    int blend, fx;
};

Material MergeBrushes(const TBrush& e, const TBrush& s, float fade_alpha) {
    Material m;
    m.red = e.red * s.red;
    m.green = e.green * s.green;
    m.blue = e.blue * s.blue;
    m.alpha = e.alpha * s.alpha - fade_alpha;
    m.shine = e.shine;
    if (m.shine == 0.0f) m.shine = s.shine;
    if (m.shine != 0.0f && s.shine != 0.0f) m.shine *= s.shine;
    m.blend = e.blend != 0 ? e.blend : s.blend;
    m.fx = e.fx | s.fx;
    return m;
}

// Blend function of a blend mode; an unknown mode keeps the previous surface's.
void ApplyBlendFunc(int blend) {
    switch (blend) {
        case 0:
        case 1:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case 2:
            glBlendFunc(GL_DST_COLOR, GL_ZERO);
            break;
        case 3:
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        default:
            break;
    }
}

// FX bits 1, 2, 4, 8 and 16; writes the light-model ambient the surface is lit with.
void ApplyFX(int fx, float ambient[4]) {
    if (fx & 1) {
        ambient[0] = ambient[1] = ambient[2] = 1.0f;
    } else {
        ambient[0] = TGlobal::ambient_red;
        ambient[1] = TGlobal::ambient_green;
        ambient[2] = TGlobal::ambient_blue;
    }
    ambient[3] = 1.0f;
    if (fx & 2) {
        glEnable(GL_COLOR_MATERIAL);
    } else {
        glDisable(GL_COLOR_MATERIAL);
    }
    glShadeModel((fx & 4) ? GL_FLAT : GL_SMOOTH);
    if (fx & 8) glDisable(GL_FOG);
    if (fx & 16) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
    }
}

void ApplyMaterial(const Material& m, const float ambient[4]) {
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    const float colour[4] = {m.red, m.green, m.blue, m.alpha};
    const float specular[4] = {m.shine, m.shine, m.shine, m.shine};
    glMaterialfv(GL_FRONT, GL_AMBIENT, colour);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, colour);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 100.0f);
}

void SelectUnit(int i) {
    if (!THardwareInfo::multitexture_support) return;  // every layer goes to the current unit
    glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(i));
    glClientActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(i));
}

// Layer i's texture and GL name: the entity brush's slot with its frame, else the surface
// brush's. False for an empty layer and for one that cannot be drawn (texture freed, no frames,
// frame out of range, no GL name).
bool LayerTexture(const TBrush& e, const TBrush& s, int i, const TTexture*& tex, GLuint& name) {
    const TTexture* t = e.tex[i] ? e.tex[i].get() : s.tex[i].get();
    if (!t) return false;
    const int frame = e.tex[i] ? e.tex_frame : s.tex_frame;
    const int frames = std::min(t->no_frames, static_cast<int>(t->gltex.size()));
    if (frame < 0 || frame >= frames) return false;
    name = t->gltex[static_cast<std::size_t>(frame)];
    tex = t;
    return name != 0;
}

// Binds layer `tex` (name `name`) to the current unit with its flags, environment,
// coordinate set and texture matrix. A cube map is bound to the cube-map target only.
void ApplyLayer(const TTexture& tex, GLuint name, const TSurface& surf, bool buffered) {
    const int flags = tex.flags;
    const bool cube = (flags & TEX_CUBE_MAP) != 0;
    if (!cube) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    if (flags & TEX_MASKED) {
        glEnable(GL_ALPHA_TEST);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    if (!cube) {
        if (flags & TEX_MIPMAPPED) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (flags & TEX_CLAMP_U) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (flags & TEX_CLAMP_V) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    }
    if (flags & TEX_SPHERE_MAP) {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
    if (cube) {
        glEnable(GL_TEXTURE_CUBE_MAP);
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        glEnable(GL_TEXTURE_GEN_R);
        if (tex.cube_mode == 1 || tex.cube_mode == 2) {
            const GLint mode = tex.cube_mode == 1 ? GL_REFLECTION_MAP : GL_NORMAL_MAP;
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
            glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, mode);
        }
    } else {
        glDisable(GL_TEXTURE_CUBE_MAP);
        glDisable(GL_TEXTURE_GEN_R);
    }

    switch (tex.blend) {
        case 0:
        case 1:
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            break;
        case 3:
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
            break;
        case 4:
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_DOT3_RGB);
            glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 1.0f);  // a doubled layer may have used this unit
            break;
        case 5:
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
            glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
            glTexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, 2.0f);
            break;
        default:  // 2 and unknown modes
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            break;
    }

    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const bool set0 = tex.coords == 0;
    if (buffered) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, surf.vbo_id[set0 ? 1 : 2]);
        glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    } else {
        glTexCoordPointer(2, GL_FLOAT, 0, set0 ? surf.vert_tex_coords0.data() : surf.vert_tex_coords1.data());
    }

    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    if (tex.u_pos != 0.0f || tex.v_pos != 0.0f) glTranslatef(tex.u_pos, tex.v_pos, 0.0f);
    if (tex.angle != 0.0f) glRotatef(tex.angle, 0.0f, 0.0f, 1.0f);
    if (tex.u_scale != 0.0f || tex.v_scale != 0.0f) glScalef(tex.u_scale, tex.v_scale, 1.0f);
    if (flags & TEX_SPHERE_MAP) glScalef(1.0f, -1.0f, -1.0f);
    if (cube) {
        glScalef(1.0f, -1.0f, -1.0f);
        // Eye-space reflection vectors back to world space: the view rotation transposed.
        double mv[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        float back[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) back[c * 4 + r] = static_cast<float>(mv[r * 4 + c]);
        glMultMatrixf(back);
    }
}

void ResetLayers(int layers) {
    for (int i = 0; i < layers; ++i) {
        SelectUnit(i);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_CUBE_MAP);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

// Whether an animation surface can stand in for the positions of a surface of no_verts.
bool CoversVertices(const TSurface* anim, int no_verts) {
    return anim && anim->no_verts >= no_verts &&
           anim->vert_coords.size() >= static_cast<std::size_t>(std::max(no_verts, 0)) * 3;
}

}  // namespace

int TMesh::Update() {
    const TMatrix* matrix = RenderMatrix();
    if (!matrix) return 0;  // freed: nothing left to draw with
    const TBrush& ebrush = brush ? *brush : DefaultBrush();

    const bool fog_at_entry = glIsEnabled(GL_FOG) == GL_TRUE;
    glDisable(GL_ALPHA_TEST);
    if (order != 0) {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    } else {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }

    // Opaque surfaces first, then blended ones, each in list order. The n-th surface pairs with
    // the n-th animation surface whatever the draw order.
    for (int pass = 0; pass < 2; ++pass) {
        auto anim_it = anim_surf_list.begin();
        for (auto it = surf_list->begin(); it != surf_list->end(); ++it) {
            TSurface* paired = nullptr;
            if (anim_it != anim_surf_list.end()) paired = (anim_it++)->get();
            TSurface& surf = **it;
            if ((surf.alpha_enable == 1) != (pass == 1)) continue;
            if (!surf.IndicesValid()) continue;  // a draw would read past the arrays

            // Buffer choice; a surface that fell below the threshold gives its buffers back.
            const bool buffered = surf.no_tris >= kBufferTriangles && TGlobal::vbo_enabled != 0;
            if (!buffered && surf.vbo_id[0] != 0) surf.FreeVBO();
            if (buffered && surf.VBONeedsUpdate()) surf.UpdateVBO();
            if (buffered && surf.vbo_id[0] == 0) continue;  // no buffers could be made: nothing to draw from

            // Positions from the animation surface when it covers this surface's vertices.
            TSurface* anim_surf = nullptr;
            if (anim != 0 && CoversVertices(paired, surf.no_verts)) {
                if (buffered) paired->UpdatePositionVBO();
                if (!buffered || paired->vbo_id[0] != 0) anim_surf = paired;
            }
            const TSurface* positions = (anim_render != 0 && anim_surf) ? anim_surf : &surf;

            const TBrush& sbrush = surf.brush ? *surf.brush : DefaultBrush();
            const Material m = MergeBrushes(ebrush, sbrush, fade_alpha);

            if (surf.alpha_enable == 1) {
                glEnable(GL_BLEND);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            ApplyBlendFunc(m.blend);
            float ambient[4];
            ApplyFX(m.fx, ambient);

            if (buffered) {
                glBindBufferARB(GL_ARRAY_BUFFER_ARB, positions->vbo_id[0]);
                glVertexPointer(3, GL_FLOAT, 0, nullptr);
                glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, surf.vbo_id[5]);
                glBindBufferARB(GL_ARRAY_BUFFER_ARB, surf.vbo_id[3]);
                glNormalPointer(GL_FLOAT, 0, nullptr);
                glBindBufferARB(GL_ARRAY_BUFFER_ARB, surf.vbo_id[4]);
                glColorPointer(4, GL_FLOAT, 0, nullptr);
            } else {
                if (THardwareInfo::vbo_support) {
                    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
                    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
                }
                glVertexPointer(3, GL_FLOAT, 0, positions->vert_coords.data());
                glColorPointer(4, GL_FLOAT, 0, surf.vert_col.data());
                glNormalPointer(GL_FLOAT, 0, surf.vert_norm.data());
            }

            ApplyMaterial(m, ambient);

            const int layers = std::min(std::max(ebrush.no_texs, sbrush.no_texs), kMaxLayers);
            for (int i = 0; i < layers; ++i) {
                const TTexture* tex = nullptr;
                GLuint name = 0;
                if (!LayerTexture(ebrush, sbrush, i, tex, name)) continue;
                SelectUnit(i);
                ApplyLayer(*tex, name, surf, buffered);
            }

            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glMultMatrixf(&matrix->grid[0][0]);
            glDrawElements(GL_TRIANGLES, surf.no_tris * 3, GL_UNSIGNED_SHORT, buffered ? nullptr : surf.tris.data());
            glPopMatrix();

            ResetLayers(layers);
            if (fog_at_entry) glEnable(GL_FOG);
        }
    }
    return 0;
}

}  // namespace kestrel
