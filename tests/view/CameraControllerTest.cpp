// The free camera's moves as pose functions. Every expected pose is worked out here from the
// geometry of the gesture (and pictures are checked with Qt's own projection matrices), not
// read back from the controller.
#include <gtest/gtest.h>

#include <QMatrix4x4>
#include <QVector3D>
#include <charconv>
#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "view/CameraController.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEps = 1e-9;

double Deg(double d) {
    return d * kPi / 180;
}

double Distance(Vec3 a, Vec3 b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

void ExpectNear(Vec3 actual, Vec3 expected, double tolerance = kEps) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Where a world point lands in a width × height picture of the camera, in pixels from the top
// left, by Qt's matrices (the same perspective and look-at that the picture is drawn with).
QPointF Project(const CameraPose& c, Vec3 p, int width, int height) {
    QMatrix4x4 m;
    m.perspective(static_cast<float>(c.fovy), float(width) / float(height), 1.0f, 100.0f);
    m.lookAt(QVector3D(c.eye.x, c.eye.y, c.eye.z), QVector3D(c.center.x, c.center.y, c.center.z),
             QVector3D(0, 1, 0));
    const QVector3D ndc = m.map(QVector3D(p.x, p.y, p.z));
    return {(ndc.x() + 1) / 2 * width, (1 - ndc.y()) / 2 * height};
}

const CameraPose kAlongZ = {{0, 0, 0}, {0, 0, 10}, 90};

TEST(OrbitCamera, DragsTurnTheEyeAboutTheCentreAtItsDistance) {
    // A drag over the whole height turns by 180 degrees: half the height is a quarter turn.
    const int height = 400;
    struct Case {
        const char* name;
        double dx, dy;
        Vec3 eye;
    } cases[] = {
        // Dragging right turns the scene right: the eye goes from +z round to -x.
        {"right", 200, 0, {-10, 0, 0}},
        {"left", -200, 0, {10, 0, 0}},
        // Dragging down raises the eye: a quarter of the height is 45 degrees up.
        {"down", 0, 100, {0, 10 * std::sin(Deg(45)), 10 * std::cos(Deg(45))}},
        {"up", 0, -100, {0, -10 * std::sin(Deg(45)), 10 * std::cos(Deg(45))}},
        // Both at once: yaw and pitch apart, 45 each.
        {"diagonal",
         -100,
         100,
         {10 * std::cos(Deg(45)) * std::sin(Deg(45)), 10 * std::sin(Deg(45)),
          10 * std::cos(Deg(45)) * std::cos(Deg(45))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CameraPose out = OrbitCamera(kAlongZ, c.dx, c.dy, height);
        ExpectNear(out.eye, c.eye);
        ExpectNear(out.center, kAlongZ.center);
        EXPECT_EQ(out.fovy, kAlongZ.fovy);
    }
}

TEST(OrbitCamera, PitchStopsShortOfThePolesAndTheDistanceStays) {
    const int height = 300;
    for (double dy : {300.0, 3000.0, -300.0, -3000.0}) {
        SCOPED_TRACE(dy);
        const CameraPose out = OrbitCamera(kAlongZ, 0, dy, height);
        const double sign = dy > 0 ? 1 : -1;
        ExpectNear(out.eye, {0, sign * 10 * std::sin(Deg(85)), 10 * std::cos(Deg(85))});
        // The clamped camera can still be drawn with +y up.
        EXPECT_EQ(CameraPoseProblem(out), "");
    }
    // Away from the pole again from the clamp: the pitch moves from 85, not from beyond it.
    const CameraPose clamped = OrbitCamera(kAlongZ, 0, 3000, height);
    const CameraPose back = OrbitCamera(clamped, 0, -50, height);  // 30 degrees down
    ExpectNear(back.eye, {0, 10 * std::sin(Deg(55)), 10 * std::cos(Deg(55))});

    // The start camera, off-centre: any drag keeps eye-to-centre distance and the centre.
    const CameraPose start = kInitialCamera;
    const double distance = Distance(start.eye, start.center);
    CameraPose pose = start;
    for (int k = 0; k < 50; ++k) pose = OrbitCamera(pose, 37 - k, 23 - k * 0.5, 697);
    EXPECT_NEAR(Distance(pose.eye, pose.center), distance, 1e-9);
    ExpectNear(pose.center, start.center);
}

TEST(PanCamera, ThePointAtTheCentreFollowsThePointer) {
    // fovy 90 at distance 10: the picture is 20 units high, so 400 pixels are 0.05 units each.
    const CameraPose right = PanCamera(kAlongZ, 100, 0, 400);
    ExpectNear(right.center, {-5, 0, 0});
    ExpectNear(right.eye, {-5, 0, 10});
    const CameraPose down = PanCamera(kAlongZ, 0, 100, 400);
    ExpectNear(down.center, {0, 5, 0});
    ExpectNear(down.eye, {0, 5, 10});

    // Any camera: the old centre is drawn where the pointer went, by Qt's projection.
    const CameraPose start = kInitialCamera;
    const int width = 1024, height = 697;
    const CameraPose moved = PanCamera(start, 40, -25, height);
    const QPointF at = Project(moved, start.center, width, height);
    EXPECT_NEAR(at.x(), width / 2.0 + 40, 1e-2);
    EXPECT_NEAR(at.y(), height / 2.0 - 25, 1e-2);
    EXPECT_NEAR(Distance(moved.eye, moved.center), Distance(start.eye, start.center), 1e-9);
}

TEST(DollyCamera, ANotchIsAFixedRatioAndTheEyeNeverReachesTheCentre) {
    struct Case {
        double notches;
        double distance;
    } cases[] = {
        {1, 8.5}, {2, 10 * 0.85 * 0.85}, {-1, 10 / 0.85}, {0.5, 10 * std::sqrt(0.85)}, {0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notches);
        const CameraPose out = DollyCamera(kAlongZ, c.notches);
        ExpectNear(out.eye, {0, 0, c.distance});
        ExpectNear(out.center, {0, 0, 0});
    }
    // However far the wheel turns, the eye stops 1.5 before the centre, on its own side.
    CameraPose pose = kInitialCamera;
    const Vec3 offset = {pose.eye.x - pose.center.x, pose.eye.y - pose.center.y,
                         pose.eye.z - pose.center.z};
    for (int k = 0; k < 200; ++k) pose = DollyCamera(pose, 3);
    EXPECT_NEAR(Distance(pose.eye, pose.center), 1.5, 1e-9);
    const double along = (pose.eye.x - pose.center.x) * offset.x +
                         (pose.eye.y - pose.center.y) * offset.y +
                         (pose.eye.z - pose.center.z) * offset.z;
    EXPECT_GT(along, 0);
    // And no farther than 90, so the centre stays before the far plane.
    for (int k = 0; k < 200; ++k) pose = DollyCamera(pose, -3);
    EXPECT_NEAR(Distance(pose.eye, pose.center), 90, 1e-9);
    // A camera started closer than the limit is not pushed back out by a notch towards it.
    const CameraPose close = {{0, 0, 0}, {0, 0, 1.2}, 20};
    ExpectNear(DollyCamera(close, 1).eye, {0, 0, 1.2});
    ExpectNear(DollyCamera(close, -1).eye, {0, 0, 1.2 / 0.85});
}

TEST(ChangeFieldOfView, ANotchIsAFixedRatioWithinLimits) {
    const CameraPose start = kInitialCamera;  // 20 degrees
    EXPECT_NEAR(ChangeFieldOfView(start, 1).fovy, 18, kEps);
    EXPECT_NEAR(ChangeFieldOfView(start, -2).fovy, 20 / 0.81, kEps);
    EXPECT_NEAR(ChangeFieldOfView(start, 100).fovy, 1, kEps);
    EXPECT_NEAR(ChangeFieldOfView(start, -100).fovy, 120, kEps);
    ExpectNear(ChangeFieldOfView(start, 3).eye, start.eye);
}

TEST(ViewCamera, EachViewLooksAtTheCurrentCentreFromItsSideAtTheCurrentDistance) {
    const CameraPose current = {{1, 2, 3}, {1, 2, 8}, 30};  // distance 5
    const CameraPose start = kInitialCamera;
    const double n = std::sqrt(10.0 * 10 + 1 + 20.0 * 20);  // start offset (10, -1, 20)
    struct Case {
        NamedView view;
        Vec3 eye;
    } cases[] = {
        {NamedView::kFront, {1 + 5 * 10 / n, 2 - 5 / n, 3 + 5 * 20 / n}},
        {NamedView::kSide, {6, 2, 3}},
        {NamedView::kOppositeSide, {-4, 2, 3}},
        {NamedView::kTop, {1, 2 + 5 * std::sin(Deg(85)), 3 + 5 * std::cos(Deg(85))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NamedViewName(c.view));
        const CameraPose out = ViewCamera(c.view, current, start);
        ExpectNear(out.eye, c.eye);
        ExpectNear(out.center, current.center);
        EXPECT_EQ(out.fovy, 30);
        EXPECT_EQ(CameraPoseProblem(out), "");
    }
    const CameraPose back = ViewCamera(NamedView::kStart, current, start);
    ExpectNear(back.eye, start.eye, 0);
    ExpectNear(back.center, start.center, 0);
    EXPECT_EQ(back.fovy, start.fovy);
}

TEST(FrameCamera, TheSphereFitsTheNarrowerSideOfThePicture) {
    const Vec3 centre = {3, -4, 1};
    const double radius = 2;
    for (double aspect : {2.0, 1.0, 0.5}) {
        SCOPED_TRACE(aspect);
        const CameraPose out = FrameCamera(kInitialCamera, centre, radius, aspect);
        ExpectNear(out.center, centre);
        // The half angle of the narrower side: 10 degrees up and down, less sideways when the
        // picture is taller than wide.
        const double half = aspect >= 1 ? Deg(10) : std::atan(std::tan(Deg(10)) * aspect);
        EXPECT_NEAR(Distance(out.eye, out.center), radius / std::sin(half), 1e-9);
        // Seen from the same direction as before.
        const double n = std::sqrt(10.0 * 10 + 1 + 20.0 * 20);
        const double d = Distance(out.eye, out.center);
        ExpectNear(
            {(out.eye.x - centre.x) / d, (out.eye.y - centre.y) / d, (out.eye.z - centre.z) / d},
            {10 / n, -1 / n, 20 / n});
        // The sphere's outline, where it touches the picture's edges, is inside the picture.
        const int height = 600, width = static_cast<int>(600 * aspect);
        const Vec3 sideways[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
        for (Vec3 s : sideways) {
            const QPointF at = Project(
                out, {centre.x + radius * s.x * 0.9, centre.y + radius * s.y * 0.9, centre.z},
                width, height);
            EXPECT_GE(at.x(), 0);
            EXPECT_LE(at.x(), width);
            EXPECT_GE(at.y(), 0);
            EXPECT_LE(at.y(), height);
        }
    }
}

TEST(TrackCamera, TheEyeKeepsItsOffsetFromTheCentre) {
    const CameraPose out = TrackCamera({{1, 1, 1}, {2, 3, 4}, 25}, {5, 5, -5});
    ExpectNear(out.center, {5, 5, -5});
    ExpectNear(out.eye, {6, 7, -2});
    EXPECT_EQ(out.fovy, 25);
}

TEST(CameraPoseProblem, RefusesWhatCannotBeDrawn) {
    const double nan = std::nan("");
    struct Case {
        const char* name;
        CameraPose pose;
        const char* says;  // part of the reason; empty for a good camera
    } cases[] = {
        {"start camera", kInitialCamera, ""},
        {"eye at the centre", {{1, 2, 3}, {1, 2, 3}, 20}, "look-at point"},
        {"straight down", {{0, 0, 0}, {0, 5, 0}, 20}, "straight up or down"},
        {"straight up", {{0, 0, 0}, {0, -5, 0}, 20}, "straight up or down"},
        {"not a number", {{0, nan, 0}, {0, 0, 5}, 20}, "finite"},
        {"infinite", {{0, 0, 0}, {0, 0, INFINITY}, 20}, "finite"},
        {"flat", {{0, 0, 0}, {0, 0, 5}, 0}, "field of view"},
        {"wide open", {{0, 0, 0}, {0, 0, 5}, 180}, "field of view"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = CameraPoseProblem(c.pose);
        if (*c.says == 0)
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
}

// The numbers of "--center X,Y,Z --eye X,Y,Z --fovy D", read back as the C library does.
std::vector<double> ReadBack(const std::string& text) {
    std::vector<double> numbers;
    size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '-' && at + 1 < text.size() && text[at + 1] == '-') {
            at = text.find(' ', at);
            continue;
        }
        if (text[at] == ' ' || text[at] == ',') {
            ++at;
            continue;
        }
        double v = 0;
        const auto r = std::from_chars(text.data() + at, text.data() + text.size(), v);
        EXPECT_EQ(r.ec, std::errc()) << text.substr(at);
        if (r.ec != std::errc()) break;
        numbers.push_back(v);
        at = static_cast<size_t>(r.ptr - text.data());
    }
    return numbers;
}

TEST(CameraOptionsText, EveryNumberReadsBackAsTheSameDoubleInAnyLocale) {
    // Where the decimal mark is a comma, the text must still use the point.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const CameraPose pose = {
        {0.1, 1.0 / 3, -2.5e17}, {1e-300, -7.000000000000001, 12345.678}, 12.3};
    const std::string text = CameraOptionsText(pose);
    EXPECT_EQ(text.rfind("--center ", 0), 0u) << text;
    EXPECT_NE(text.find(" --eye "), std::string::npos) << text;
    EXPECT_NE(text.find(" --fovy "), std::string::npos) << text;
    const std::vector<double> back = ReadBack(text);
    const std::vector<double> given = {pose.center.x, pose.center.y, pose.center.z, pose.eye.x,
                                       pose.eye.y,    pose.eye.z,    pose.fovy};
    EXPECT_EQ(back, given) << text;
    EXPECT_EQ(CameraOptionsText(kInitialCamera), "--center 0,-1,0 --eye 10,-2,20 --fovy 20");
    std::setlocale(LC_ALL, "C");
}

}  // namespace
