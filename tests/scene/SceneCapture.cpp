/*
 * Turns a flat recording of draw blocks back into solids by reading the blocks once, front to
 * back, through a cursor. Each parsing step recognises a block by its primitive mode and vertex
 * count alone, then takes centres, axes and colours from its vertices. The steps must run in the
 * order the scene draws, and the first mismatch ends the parse, leaving the solids already read in
 * the result.
 */
#include "SceneCapture.h"

#include <cmath>
#include <cstddef>

namespace glrec {

double Length(const Vec3& a) {
    return std::sqrt(Dot(a, a));
}

namespace {

// 6560 vertices, which have to arrive as one block.
constexpr std::size_t kFloorVertices = 41 * 40 * 4;
constexpr std::size_t kJointSides = 16;
constexpr std::size_t kTipPatches = 20 * 10;
constexpr std::size_t kTipBaseVertices = 20;

class Parser {
public:
    explicit Parser(const Recorder& rec) : m_rec(rec) {}

    bool Floor(SceneShape& s) {
        const RecordedBlock* b = Next(GL_QUADS, kFloorVertices, "floor");
        if (b == nullptr) return false;
        s.floorColourFirst = m_rec.BlockVertices(*b)[0].colour;
        return true;
    }

    // Consumes 18 blocks: two caps and 16 four-cornered sides. The joint is stored only once all
    // of them have matched.
    bool Joint(SceneShape& s) {
        const RecordedBlock* top = Next(GL_POLYGON, kJointSides, "joint top cap");
        if (top == nullptr) return false;
        const RecordedBlock* bottom = Next(GL_POLYGON, kJointSides, "joint bottom cap");
        if (bottom == nullptr) return false;
        for (std::size_t k = 0; k < kJointSides; ++k) {
            if (Next(GL_POLYGON, 4, "joint side") == nullptr) return false;
        }
        const Vec3 t = Mean(*top);
        const Vec3 b = Mean(*bottom);
        s.joints.push_back({0.5 * (t + b), t - b, m_rec.BlockVertices(*top)[0].colour});
        return true;
    }

    bool Box(BoxShape& box, const char* what) {
        const RecordedBlock* b = Next(GL_QUADS, 24, what);
        if (b == nullptr) return false;
        const RecordedVertex* v = m_rec.BlockVertices(*b);
        box.centre = Mean(*b);
        // Face f owns vertices 4f to 4f + 3, so face 2 averages vertices 8 to 11.
        for (int f = 0; f < 6; ++f) {
            Vec3 sum = {0, 0, 0};
            for (int e = 0; e < 4; ++e) sum = sum + v[4 * f + e].world;
            box.faceCentre[f] = 0.25 * sum;
        }
        box.colour = v[0].colour;
        return true;
    }

    bool Link(SceneShape& s) {
        BoxShape box;
        if (!Box(box, "link")) return false;
        s.links.push_back(box);
        return true;
    }

    // A complete tip holds 200 * 4 + 20 = 820 points; corners shared by neighbouring patches are
    // repeated.
    bool Tip(SceneShape& s) {
        TipShape tip;
        for (std::size_t p = 0; p < kTipPatches; ++p) {
            const RecordedBlock* b = Next(GL_QUADS, 4, "fingertip patch");
            if (b == nullptr) return false;
            const RecordedVertex* v = m_rec.BlockVertices(*b);
            if (p == 0) {
                tip.pole = v[0].world;
                tip.colour = v[0].colour;
            }
            for (int e = 0; e < 4; ++e) tip.point.push_back(v[e].world);
        }
        const RecordedBlock* base = Next(GL_POLYGON, kTipBaseVertices, "fingertip base");
        if (base == nullptr) return false;
        for (std::size_t e = 0; e < base->count; ++e) {
            tip.point.push_back(m_rec.BlockVertices(*base)[e].world);
        }
        tip.rimCentre = Mean(*base);
        s.tips.push_back(tip);
        return true;
    }

    // Sets the shape's error, not the parser's, so the caller must not overwrite it.
    bool AtEnd(SceneShape& s) {
        if (m_next == m_rec.Blocks().size()) return true;
        s.error = "blocks after the object";
        return false;
    }

    std::string error;

private:
    // The cursor moves only on a match, so a failure message gives the zero-based index of the
    // offending block.
    const RecordedBlock* Next(GLenum mode, std::size_t count, const char* what) {
        const auto& blocks = m_rec.Blocks();
        if (m_next >= blocks.size()) {
            error = std::string("missing ") + what;
            return nullptr;
        }
        const RecordedBlock& b = blocks[m_next];
        if (b.mode != mode || b.count != count) {
            error = std::string("block ") + std::to_string(m_next) + " is not a " + what;
            return nullptr;
        }
        ++m_next;
        return &b;
    }

    // Needs a non-zero count, which Next has already ensured for the blocks passed here.
    Vec3 Mean(const RecordedBlock& b) const {
        Vec3 sum = {0, 0, 0};
        for (std::size_t e = 0; e < b.count; ++e) sum = sum + m_rec.BlockVertices(b)[e].world;
        return (1.0 / static_cast<double>(b.count)) * sum;
    }

    const Recorder& m_rec;
    std::size_t m_next = 0;
};

// With links = 4 the loop runs three times, giving four joints and four links before the tip.
// Needs links of at least 1.
bool Finger(Parser& p, SceneShape& s, int links) {
    if (!p.Joint(s)) return false;
    for (int k = 0; k + 1 < links; ++k) {
        if (!p.Link(s) || !p.Joint(s)) return false;
    }
    return p.Link(s) && p.Tip(s);
}

}  // namespace

SceneShape TakeApartScene(const Recorder& rec) {
    SceneShape s;
    Parser p(rec);
    // Left-to-right && keeps the reads in drawing order. A full match uses 1 + 277 + 258 + 1 = 537
    // blocks.
    s.ok =
        p.Floor(s) && Finger(p, s, 4) && Finger(p, s, 3) && p.Box(s.object, "object") && p.AtEnd(s);
    if (!s.ok && s.error.empty()) s.error = p.error;
    return s;
}

}  // namespace glrec
