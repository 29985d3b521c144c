/*
 * Checks how TSurface moves its arrays into GL buffer objects: six buffers on the first upload,
 * only flagged arrays afterwards, every vertex buffer again after growth, nothing while an index
 * points past the vertices, and deletion on FreeVBO or destruction. One 64 x 64 window serves the
 * whole suite, and each test ends by requiring that no GL error was raised.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/Surface.h"
#include "platform/graphics.h"

using namespace kestrel;

namespace {

class SurfaceGL : public ::testing::Test {
protected:
    // opened_ stays false when either the window or GLEW fails, so each SetUp fails its test
    // instead of calling GL without a context.
    static void SetUpTestSuite() { opened_ = graphics_open(64, 64, 0, 0, 42) && glewInit() == GLEW_OK; }
    static void TearDownTestSuite() { graphics_close(); }
    void SetUp() override { ASSERT_TRUE(opened_) << "no window under this display"; }
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }

    static inline bool opened_ = false;
};

// A triangle with vertex colours and normals.
SurfacePtr Triangle() {
    auto s = std::make_shared<TSurface>();
    for (int i = 0; i < 3; ++i) {
        s->AddVertex(static_cast<float>(i), 1, 2);
        s->VertexNormal(i, 0, 1, 0);
    }
    s->AddTriangle(0, 1, 2);
    return s;
}

// Leaves `name` bound to `target`.
GLint BufferSize(GLuint name, GLenum target = GL_ARRAY_BUFFER_ARB) {
    GLint size = -1;
    glBindBufferARB(target, name);
    glGetBufferParameterivARB(target, GL_BUFFER_SIZE_ARB, &size);
    return size;
}

std::vector<float> BufferFloats(GLuint name, std::size_t count) {
    std::vector<float> out(count);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
    glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, static_cast<GLsizeiptrARB>(count * sizeof(float)), out.data());
    return out;
}

TEST_F(SurfaceGL, FirstUploadFillsAllSixBuffers) {
    auto s = Triangle();
    ASSERT_EQ(s->reset_vbo, -1);
    EXPECT_TRUE(s->VBONeedsUpdate());
    s->UpdateVBO();
    EXPECT_EQ(s->reset_vbo, 0);
    EXPECT_FALSE(s->VBONeedsUpdate());
    // Bytes for three vertices: 3 floats each in buffers 0 and 3, 2 floats in buffers 1 and 2, 4
    // floats in buffer 4; buffer 5 holds 3 indices of 2 bytes.
    const GLint sizes[] = {3 * 12, 3 * 8, 3 * 8, 3 * 12, 3 * 16};
    for (int b = 0; b < 5; ++b) {
        ASSERT_NE(s->vbo_id[b], 0u);
        EXPECT_EQ(BufferSize(s->vbo_id[b]), sizes[b]) << b;
    }
    EXPECT_EQ(BufferSize(s->vbo_id[5], GL_ELEMENT_ARRAY_BUFFER_ARB), 6);
    EXPECT_EQ(BufferFloats(s->vbo_id[0], 3), (std::vector<float>{0, 1, -2}));  // stored z
}

TEST_F(SurfaceGL, OnlyDirtyArraysAreUploadedAgain) {
    auto s = Triangle();
    s->UpdateVBO();
    s->VertexColor(0, 0, 0, 0, 0.5f);  // marks colours
    s->vert_norm[0] = 9.0f;            // written behind the surface's back: no bit
    s->UpdateVBO();
    // Colour bit 8 re-uploads buffer 4, while the normal written straight into vert_norm keeps its
    // old 0 on the GPU until reset_vbo = -1 forces every array up.
    EXPECT_EQ(BufferFloats(s->vbo_id[4], 4), (std::vector<float>{0, 0, 0, 0.5f}));
    EXPECT_EQ(BufferFloats(s->vbo_id[3], 1)[0], 0.0f);
    s->reset_vbo = -1;
    s->UpdateVBO();
    EXPECT_EQ(BufferFloats(s->vbo_id[3], 1)[0], 9.0f);
}

TEST_F(SurfaceGL, GrowthUploadsEveryVertexBufferAgain) {
    auto s = Triangle();
    s->UpdateVBO();
    s->AddVertex(5, 5, 5);
    s->AddVertex(6, 6, 6);
    s->AddTriangle(2, 3, 4);  // marks coords, tex coords and triangles only
    // 19 = 1 + 2 + 16: positions, texture coordinates and triangles.
    EXPECT_EQ(s->reset_vbo, 19);
    s->UpdateVBO();
    // Normals and colours carry no bit, yet both buffers now hold five vertices: a vertex count
    // past the buffers' size uploads them all.
    EXPECT_EQ(BufferSize(s->vbo_id[3]), 5 * 12);  // normals
    EXPECT_EQ(BufferSize(s->vbo_id[4]), 5 * 16);  // colours
    EXPECT_EQ(BufferSize(s->vbo_id[5], GL_ELEMENT_ARRAY_BUFFER_ARB), 12);

    s->AddVertex(7, 7, 7);  // no bit at all, yet the buffers are short
    EXPECT_TRUE(s->VBONeedsUpdate());
}

TEST_F(SurfaceGL, TrianglesPastTheVerticesAreNotUploaded) {
    auto s = Triangle();
    s->AddTriangle(0, 1, 3);
    s->UpdateVBO();
    // Index 3 with three vertices: UpdateVBO makes no buffer and keeps every array flagged until
    // the fourth vertex arrives.
    EXPECT_EQ(s->vbo_id[0], 0u);
    EXPECT_EQ(s->reset_vbo, -1);
    s->AddVertex(0, 0, 0);
    s->UpdateVBO();
    EXPECT_NE(s->vbo_id[0], 0u);
}

TEST_F(SurfaceGL, PositionsOnlySurfaceUploadsItsPositions) {
    TSurface a;  // as an animation surface: positions alone
    a.no_verts = 2;
    a.vert_coords = {1, 2, 3, 4, 5, 6};
    // Valid with no triangles at all; the colour buffer is still sized for both vertices, 2 x 16
    // bytes.
    ASSERT_TRUE(a.IndicesValid());
    a.UpdateVBO();
    EXPECT_EQ(BufferFloats(a.vbo_id[0], 6), a.vert_coords);
    EXPECT_EQ(BufferSize(a.vbo_id[4]), 2 * 16);
}

TEST_F(SurfaceGL, FreeAndDestructionDeleteTheBuffers) {
    auto s = Triangle();
    s->UpdateVBO();
    const auto names = s->vbo_id;
    s->FreeVBO();
    for (int b = 0; b < 6; ++b) EXPECT_FALSE(glIsBufferARB(names[b])) << b;
    // All seven slots back to zero and every array flagged again.
    EXPECT_EQ(s->vbo_id, (std::array<unsigned, 7>{}));
    EXPECT_EQ(s->reset_vbo, -1);

    s->UpdateVBO();
    const auto again = s->vbo_id;
    // A copy starts without buffer names; dropping the last reference to the original then deletes
    // its re-created buffers.
    const auto copy = s->Copy();
    EXPECT_EQ(copy->vbo_id[0], 0u);
    EXPECT_EQ(copy->reset_vbo, -1);
    s.reset();
    for (int b = 0; b < 6; ++b) EXPECT_FALSE(glIsBufferARB(again[b])) << b;
}

}  // namespace
