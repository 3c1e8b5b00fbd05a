#pragma once

#include <GL/gl.h>

#include <array>
#include <cstddef>
#include <vector>

// A recording stand-in for the few gl* entry points the scene calls. Scene tests link it in
// place of libGL: every call is recorded, and a modelview stack is kept so that vertices can
// be read in the coordinates of the frame the test started with.
namespace glrec {

struct Vec3 {
    double x, y, z;
};

// Column-major, as OpenGL stores it.
struct Mat4 {
    std::array<double, 16> m;
    static Mat4 Identity();
    Mat4 operator*(const Mat4& rhs) const;
    Vec3 TransformPoint(const Vec3& p) const;
    bool operator==(const Mat4&) const = default;
};

Mat4 Rotation(double degrees, double x, double y, double z);
Mat4 Translation(double x, double y, double z);

using Colour = std::array<double, 4>;

enum class Call {
    Begin,
    End,
    Vertex,
    Normal,
    Colour,
    PushMatrix,
    PopMatrix,
    Rotate,
    Translate,
    Flush,
};

struct RecordedCall {
    Call call;
    std::array<double, 4> arg;  // the call's arguments, as given; unused ones are 0
};

struct RecordedVertex {
    Vec3 local;   // as passed to glVertex
    Vec3 world;   // transformed by the modelview matrix current at the call
    Vec3 normal;  // current normal, as passed to glNormal (not transformed)
    Colour colour;
};

struct RecordedBlock {
    GLenum mode;
    std::size_t first;  // index of its first vertex in Vertices()
    std::size_t count;
};

class Recorder {
public:
    static constexpr int kStackCapacity = 32;  // the smallest modelview stack GL allows

    // Forgets everything recorded and starts from one matrix on the stack, OpenGL's initial
    // colour (1, 1, 1, 1) and normal (0, 0, 1).
    void Reset(const Mat4& modelview = Mat4::Identity());
    // While off, only the state (matrices, current colour and normal) and the counters are
    // kept: nothing is stored, so nothing is allocated.
    void SetStoring(bool on) { m_storing = on; }

    const std::vector<RecordedCall>& Calls() const { return m_calls; }
    const std::vector<RecordedVertex>& Vertices() const { return m_vertices; }
    const std::vector<RecordedBlock>& Blocks() const { return m_blocks; }
    const RecordedVertex* BlockVertices(const RecordedBlock& b) const {
        return m_vertices.data() + b.first;
    }

    int StackDepth() const { return m_depth; }
    const Mat4& Modelview() const { return m_stack[m_depth - 1]; }
    const Colour& CurrentColour() const { return m_colour; }
    const Vec3& CurrentNormal() const { return m_normal; }
    std::size_t VertexCount() const { return m_vertexCount; }
    std::size_t BlockCount() const { return m_blockCount; }
    int FlushCount() const { return m_flushCount; }
    // Calls OpenGL would reject: stack over- or underflow, matrix calls or nested glBegin
    // inside a block, glEnd or a vertex outside one; and any display list replayed.
    int ErrorCount() const { return m_errors; }

    // Entry points, called by the gl* definitions.
    void Begin(GLenum mode);
    void End();
    void Vertex(double x, double y, double z);
    void Normal(double x, double y, double z);
    void SetColour(double r, double g, double b, double a);
    void PushMatrix();
    void PopMatrix();
    void MultMatrix(const Mat4& m, Call call, std::array<double, 4> arg);
    void Flush();
    // A display list replayed: its calls cannot be taken apart here, so it counts as an error.
    void CallList() { ++m_errors; }

private:
    void Record(Call call, std::array<double, 4> arg);

    bool m_storing = true;
    std::vector<RecordedCall> m_calls;
    std::vector<RecordedVertex> m_vertices;
    std::vector<RecordedBlock> m_blocks;
    std::array<Mat4, kStackCapacity> m_stack = {};
    int m_depth = 1;
    Colour m_colour = {1, 1, 1, 1};
    Vec3 m_normal = {0, 0, 1};
    bool m_inBlock = false;
    std::size_t m_vertexCount = 0;
    std::size_t m_blockCount = 0;
    int m_flushCount = 0;
    int m_errors = 0;
};

// The recorder the gl* entry points write to.
Recorder& Gl();

}  // namespace glrec
