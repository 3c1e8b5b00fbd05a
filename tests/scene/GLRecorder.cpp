/*
 * Takes the scene's gl* calls in place of a real GL and turns them into counts, a call log and
 * transformed vertices that tests can inspect. Each entry point forwards to the one Recorder from
 * Gl(), which keeps the matrix stack, the current colour and normal, and whether a Begin block is
 * open. A misplaced Begin, End, vertex or matrix call adds to the error count and changes no
 * drawing state. Everything accumulates until Reset, so a test calls that before the drawing it
 * measures.
 */
#include "GLRecorder.h"

#include <cmath>
#include <numbers>

namespace glrec {

Mat4 Mat4::Identity() {
    Mat4 r = {};
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0;
    return r;
}

// Matrices are column-major, as in OpenGL: row r of column c is m[c * 4 + r]. In a product the
// right-hand matrix acts on a point first.
Mat4 Mat4::operator*(const Mat4& rhs) const {
    Mat4 r = {};
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * rhs.m[col * 4 + k];
            r.m[col * 4 + row] = s;
        }
    }
    return r;
}

Vec3 Mat4::TransformPoint(const Vec3& p) const {
    // Rotations and translations keep the bottom row at 0 0 0 1, so w is 1 for them; the division
    // matters for a projective matrix.
    const double w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return {(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w,
            (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w,
            (m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]) / w};
}

// The matrix glRotate multiplies on: the axis is normalised first.
Mat4 Rotation(double degrees, double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    Mat4 r = Mat4::Identity();
    // A zero axis has no direction; returning the identity avoids dividing by zero.
    if (len == 0.0) return r;
    x /= len;
    y /= len;
    z /= len;
    const double a = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(a);
    const double s = std::sin(a);
    const double t = 1.0 - c;
    // For 90 degrees about z, c is 0 and s and t are 1, so m[1] is 1, m[4] is -1 and (1, 0, 0)
    // goes to (0, 1, 0).
    r.m[0] = x * x * t + c;
    r.m[1] = y * x * t + z * s;
    r.m[2] = x * z * t - y * s;
    r.m[4] = x * y * t - z * s;
    r.m[5] = y * y * t + c;
    r.m[6] = y * z * t + x * s;
    r.m[8] = x * z * t + y * s;
    r.m[9] = y * z * t - x * s;
    r.m[10] = z * z * t + c;
    return r;
}

Mat4 Translation(double x, double y, double z) {
    Mat4 r = Mat4::Identity();
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

// Leaves the storing switch as it was. Only the bottom stack slot needs setting, since PushMatrix
// fills a higher one before it is used; white and +z are GL's own initial colour and normal.
void Recorder::Reset(const Mat4& modelview) {
    m_calls.clear();
    m_vertices.clear();
    m_blocks.clear();
    m_stack[0] = modelview;
    m_depth = 1;
    m_colour = {1, 1, 1, 1};
    m_normal = {0, 0, 1};
    m_inBlock = false;
    m_vertexCount = 0;
    m_blockCount = 0;
    m_flushCount = 0;
    m_errors = 0;
}

// Callers record before they validate, so rejected calls are in the log too.
void Recorder::Record(Call call, std::array<double, 4> arg) {
    if (m_storing) m_calls.push_back({call, arg});
}

void Recorder::Begin(GLenum mode) {
    Record(Call::Begin, {static_cast<double>(mode), 0, 0, 0});
    if (m_inBlock) {
        ++m_errors;
        return;
    }
    m_inBlock = true;
    ++m_blockCount;
    // The block notes where its vertices start; Vertex raises the count from 0.
    if (m_storing) m_blocks.push_back({mode, m_vertices.size(), 0});
}

void Recorder::End() {
    Record(Call::End, {0, 0, 0, 0});
    if (!m_inBlock) {
        ++m_errors;
        return;
    }
    m_inBlock = false;
}

void Recorder::Vertex(double x, double y, double z) {
    Record(Call::Vertex, {x, y, z, 1});
    if (!m_inBlock) {
        ++m_errors;
        return;
    }
    ++m_vertexCount;
    if (!m_storing) return;
    const Vec3 local = {x, y, z};
    // Position, normal and colour are fixed now, so later matrix or colour calls do not alter
    // stored vertices. The normal stays as given, not turned by the modelview.
    m_vertices.push_back({local, Modelview().TransformPoint(local), m_normal, m_colour});
    // There is no block to count into if storing was switched on after Begin.
    if (!m_blocks.empty()) ++m_blocks.back().count;
}

void Recorder::Normal(double x, double y, double z) {
    Record(Call::Normal, {x, y, z, 0});
    m_normal = {x, y, z};
}

void Recorder::SetColour(double r, double g, double b, double a) {
    Record(Call::Colour, {r, g, b, a});
    m_colour = {r, g, b, a};
}

void Recorder::PushMatrix() {
    Record(Call::PushMatrix, {0, 0, 0, 0});
    if (m_inBlock || m_depth == kStackCapacity) {
        ++m_errors;
        return;
    }
    // The copy leaves the current transform unchanged: from depth 1, slot 0 is copied to slot 1
    // and the depth becomes 2.
    m_stack[m_depth] = m_stack[m_depth - 1];
    ++m_depth;
}

void Recorder::PopMatrix() {
    Record(Call::PopMatrix, {0, 0, 0, 0});
    // The base matrix cannot be popped, so the depth stays at 1 or more and m_depth - 1 is a valid
    // index.
    if (m_inBlock || m_depth == 1) {
        ++m_errors;
        return;
    }
    --m_depth;
}

void Recorder::MultMatrix(const Mat4& m, Call call, std::array<double, 4> arg) {
    Record(call, arg);
    if (m_inBlock) {
        ++m_errors;
        return;
    }
    // Multiplying on the right makes the latest call act first: after glTranslated then glRotated,
    // a vertex is rotated and then moved.
    m_stack[m_depth - 1] = m_stack[m_depth - 1] * m;
}

void Recorder::Flush() {
    Record(Call::Flush, {0, 0, 0, 0});
    ++m_flushCount;
}

Recorder& Gl() {
    // Built on the first call and kept for the whole process, so state carries over between tests.
    static Recorder recorder;
    return recorder;
}

}  // namespace glrec

// The gl* entry points the scene uses, in place of libGL's.
using glrec::Gl;

void glBegin(GLenum mode) {
    Gl().Begin(mode);
}
void glEnd() {
    Gl().End();
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    Gl().Vertex(x, y, z);
}
void glVertex3fv(const GLfloat* v) {
    Gl().Vertex(v[0], v[1], v[2]);
}
void glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    Gl().Vertex(x, y, z);
}
void glVertex3dv(const GLdouble* v) {
    Gl().Vertex(v[0], v[1], v[2]);
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
    Gl().Normal(x, y, z);
}
void glNormal3fv(const GLfloat* v) {
    Gl().Normal(v[0], v[1], v[2]);
}
void glNormal3d(GLdouble x, GLdouble y, GLdouble z) {
    Gl().Normal(x, y, z);
}
void glNormal3dv(const GLdouble* v) {
    Gl().Normal(v[0], v[1], v[2]);
}

// The three-component forms set alpha to 1, as GL does.
void glColor3f(GLfloat r, GLfloat g, GLfloat b) {
    Gl().SetColour(r, g, b, 1.0);
}
void glColor3fv(const GLfloat* v) {
    Gl().SetColour(v[0], v[1], v[2], 1.0);
}
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    Gl().SetColour(r, g, b, a);
}
void glColor4fv(const GLfloat* v) {
    Gl().SetColour(v[0], v[1], v[2], v[3]);
}

void glPushMatrix() {
    Gl().PushMatrix();
}
void glPopMatrix() {
    Gl().PopMatrix();
}
void glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
    // The log gets the angle and axis as passed, before Rotation normalises the axis.
    Gl().MultMatrix(glrec::Rotation(angle, x, y, z), glrec::Call::Rotate, {angle, x, y, z});
}
void glTranslated(GLdouble x, GLdouble y, GLdouble z) {
    Gl().MultMatrix(glrec::Translation(x, y, z), glrec::Call::Translate, {x, y, z, 0});
}
void glFlush() {
    Gl().Flush();
}
// The list number is dropped, so the recorder cannot tell one list from another.
void glCallList(GLuint) {
    Gl().CallList();
}
