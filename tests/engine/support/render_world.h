#pragma once
// Test helpers for cameras, lights, sprites and the render loop: an engine window per test
// program, an emptied world per test, and a mesh that records when the render loop draws it.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/BatchSpriteMesh.h"
#include "engine/Global.h"
#include "engine/Light.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"
#include "platform/graphics.h"
#include "entity_world.h"

using namespace kestrel;

// A mesh whose Update records the draw (and, when `paint` is set, draws its surfaces as
// plain white triangles in immediate mode, so tests can look at pixels).
class RecordingMesh : public TMesh {
public:
    static inline std::vector<const TMesh*> drawn;
    bool paint = false;

    int Update() override {
        drawn.push_back(this);
        if (paint) {
            glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
            glDisable(GL_LIGHTING);
            glDisable(GL_FOG);
            glDisable(GL_CULL_FACE);
            glColor3f(1, 1, 1);
            glPushMatrix();
            glMultMatrixf(&RenderMatrix()->grid[0][0]);
            glBegin(GL_TRIANGLES);
            for (const auto& s : *surf_list) {
                for (int t = 0; t < s->CountTriangles(); ++t) {
                    for (int c = 0; c < 3; ++c) {
                        const int v = s->TriangleVertex(t, c);
                        glVertex3f(s->VertexX(v), s->VertexY(v), -s->VertexZ(v));
                    }
                }
            }
            glEnd();
            glPopMatrix();
            glPopAttrib();
        }
        return 0;
    }

    // A listed recording mesh holding a square of half-size `half` in the z = 0 plane.
    static std::shared_ptr<RecordingMesh> Create(float half = 1.0f, const std::shared_ptr<TEntity>& parent = nullptr) {
        auto m = std::make_shared<RecordingMesh>();
        m->class_name = "Mesh";
        m->AddParent(parent);
        m->EntityListAdd(TGlobal::world_entities);
        m->RebuildMat();
        auto s = m->CreateSurface();
        s->AddVertex(-half, -half, 0);
        s->AddVertex(-half, half, 0);
        s->AddVertex(half, half, 0);
        s->AddVertex(half, -half, 0);
        s->AddTriangle(0, 1, 2);
        s->AddTriangle(0, 2, 3);
        return m;
    }
};

// An emptied world (light counters and batch meshes included) and no recorded draw around
// each test.
class SceneTest : public EntityWorldTest {
protected:
    static void ClearScene() {
        ResetWorld();
        RecordingMesh::drawn.clear();
    }
    void SetUp() override {
        EngineModuleInit();
        ClearScene();
    }
    void TearDown() override { ClearScene(); }
};

// SceneTest with the engine's window (320 x 200, back, depth and accumulation buffers),
// opened once per test program.
class SceneGlTest : public SceneTest {
protected:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;

    static void SetUpTestSuite() {
        if (!graphics_has_context()) TGlobal::Graphics3D(kWidth, kHeight, 0, 2, 0, -1);
    }
    void SetUp() override {
        ASSERT_TRUE(graphics_has_context()) << "no window (is DISPLAY set?)";
        SceneTest::SetUp();
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    static GLint GetInt(GLenum name) {
        GLint v = -1;
        glGetIntegerv(name, &v);
        return v;
    }
};
