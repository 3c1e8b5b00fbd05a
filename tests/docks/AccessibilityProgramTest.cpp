// The program as a screen reader sees it: through AT-SPI on a real accessibility bus (a session
// bus, the accessibility bus launcher and the registry, all started here and ended with the
// test). Every widget of the replay bar, the Plot and the Values docks has a name and a
// description, and the window answers queries promptly while it plays as fast as it can draw.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Limit for one D-Bus call. The other limit, twice as long, is for things that have to come up
// first: the buses, the program's window and the first movement of the replay.
constexpr int kCallTimeoutMs = 30000;
constexpr int kStartTimeoutMs = 60000;
const char kAccessible[] = "org.a11y.atspi.Accessible";
const char kProperties[] = "org.freedesktop.DBus.Properties";

// AT-SPI role numbers of the widgets that must carry a name of their own.
enum Role : unsigned {
    kRoleCheckBox = 7,
    kRoleComboBox = 11,
    // Docks report this role, but so may other widgets, so Walk looks at the name as well.
    kRoleFrame = 23,
    kRoleLabel = 29,
    kRolePushButton = 43,
    kRoleSlider = 51,
    kRoleTable = 55,
    kRoleToggleButton = 62,
    kRoleToolBar = 63,
};

// An object is found by two things together: the bus name of the program that owns it and its path
// there. Paths alone can repeat from one program to the next.
struct Ref {
    QString service;
    QString path;
};

// What Walk read from one widget at one moment. The texts do not follow later changes; ref is kept
// so that a test can ask the widget again.
struct Node {
    Ref ref;
    unsigned role = 0;
    QString name;
    QString description;
    QString dock;  // the dock it lies in, if any
};

// Distributions put the launcher in different folders. The first one that can be run is taken; an
// empty result makes SetUp fail with a hint.
QString FindBusLauncher() {
    for (const char* path :
         {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher",
          "/usr/lib/x86_64-linux-gnu/at-spi-bus-launcher"})
        if (QFileInfo(QString::fromLatin1(path)).isExecutable()) return QString::fromLatin1(path);
    return {};
}

// A child process ended with the test.
struct Child {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    // Asks the process to end, gives it five seconds and then kills it. The last wait collects the
    // killed process, so that QProcess is not destroyed while it still runs.
    ~Child() {
        if (process->state() == QProcess::NotRunning) return;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished();
        }
    }
};

class AccessibilityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QCoreApplication keeps references to argc and argv for as long as it lives, so they are
        // static and not on the stack.
        static int argc = 1;
        static char name[] = "accessibility_program_test";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    }

    // The order is fixed by what each step needs: the launcher needs the session bus, the address
    // of the accessibility bus comes from the launcher, and that bus must answer before the
    // program can appear on it. The program is only prepared here; each test starts it with its
    // own arguments.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const QString launcher = FindBusLauncher();
        ASSERT_FALSE(launcher.isEmpty()) << "at-spi2-core is not installed (scripts/setup.sh)";

        // A session bus of our own, so no desktop's is touched.
        m_sessionBus.process->start(QStringLiteral("dbus-daemon"),
                                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                     QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_sessionBus.process->waitForStarted()) << "dbus-daemon does not start";
        // The daemon prints its address once it is listening, so this line is both the address and
        // the sign that it is ready. The loop goes on until a whole line is there, as output may
        // arrive in pieces.
        while (!m_sessionBus.process->canReadLine())
            ASSERT_TRUE(m_sessionBus.process->waitForReadyRead(kStartTimeoutMs));
        m_sessionAddress = QString::fromLatin1(m_sessionBus.process->readLine().trimmed());
        ASSERT_FALSE(m_sessionAddress.isEmpty());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The launcher and later the program get this same environment. Both must use the private
        // bus, or they would not meet, and the home folder keeps the user's settings out.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionAddress);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/.config"));
        m_launcher.process->setProcessEnvironment(env);
        m_launcher.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_launcher.process->start(launcher, {QStringLiteral("--launch-immediately")});
        ASSERT_TRUE(m_launcher.process->waitForStarted());

        m_session = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(m_sessionAddress, QStringLiteral("session")));
        ASSERT_TRUE(m_session->isConnected());
        QString a11yAddress;
        QElapsedTimer waited;
        waited.start();
        // A launcher that has just started may not yet have its name on the bus; the call then
        // returns an error and is tried again after 50 ms.
        while (a11yAddress.isEmpty() && waited.elapsed() < kStartTimeoutMs) {
            const QDBusMessage reply =
                m_session->call(QDBusMessage::createMethodCall(
                                    QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                    QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                                QDBus::Block, kCallTimeoutMs);
            if (reply.type() == QDBusMessage::ReplyMessage)
                a11yAddress = reply.arguments().value(0).toString();
            else
                QThread::msleep(50);
        }
        ASSERT_FALSE(a11yAddress.isEmpty()) << "the accessibility bus does not answer";
        // The widgets live on a bus of their own, so the session connection, which gave the
        // address, cannot reach them.
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(a11yAddress, QStringLiteral("a11y")));
        ASSERT_TRUE(m_bus->isConnected());

        // Qt otherwise puts its widgets on the bus only when the desktop says that assistive
        // technology is in use, and no desktop runs here.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        // A platform set for the test run must not be passed on; the program picks its own.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_program.process->setProcessEnvironment(env);
        m_program.process->setWorkingDirectory(m_dir.path());
        m_program.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    // The handles go first, then the named connections are closed. Qt hands back an existing
    // connection for a name it knows, so without this the next test's SetUp would get the bus of
    // this one.
    void TearDown() override {
        m_bus.reset();
        m_session.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("a11y"));
        QDBusConnection::disconnectFromBus(QStringLiteral("session"));
    }

    void StartProgram(const QStringList& args) {
        m_program.process->start(QStringLiteral(TACTILO_PROGRAM), args);
        // This tells only that the process runs. Its window comes later, and FindProgram waits for
        // that.
        ASSERT_TRUE(m_program.process->waitForStarted());
    }

    QDBusMessage Call(const Ref& ref, const char* interface, const char* method,
                      const QVariantList& args = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            ref.service, ref.path, QString::fromLatin1(interface), QString::fromLatin1(method));
        call.setArguments(args);
        // Waits for the answer. An error or a timeout comes back as a message of another type, so
        // the callers look at the type before they use the arguments.
        return m_bus->call(call, QDBus::Block, kCallTimeoutMs);
    }

    QVariant Property(const Ref& ref, const char* interface, const char* name) {
        const QDBusMessage reply = Call(
            ref, kProperties, "Get", {QString::fromLatin1(interface), QString::fromLatin1(name)});
        if (reply.type() != QDBusMessage::ReplyMessage) return {};
        // The reply wraps the value in a D-Bus variant, which has to be opened to get at the text
        // or number. A failed call gives an invalid QVariant, which reads as an empty text or 0.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    std::vector<Ref> Children(const Ref& ref) {
        std::vector<Ref> children;
        const QDBusMessage reply = Call(ref, kAccessible, "GetChildren");
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return children;
        // The reply is an array of pairs, service and path, taken apart by hand. Each begin needs
        // its matching end, in this order, or the reading position is lost. A failed call gives no
        // children, just like a widget that has none.
        const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Ref child;
            QDBusObjectPath path;
            list.beginStructure();
            list >> child.service >> path;
            list.endStructure();
            child.path = path.path();
            children.push_back(child);
        }
        list.endArray();
        return children;
    }

    unsigned RoleOf(const Ref& ref) {
        const QDBusMessage reply = Call(ref, kAccessible, "GetRole");
        // 0 is none of the roles in the enum, so a widget that did not answer matches no check for
        // a role.
        return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toUInt() : 0;
    }

    // The program's application object on the bus, once it has a main window.
    bool FindProgram(Ref* app) {
        // The registry's root object has the running applications as its children, so the search
        // goes from there to each application's windows.
        const Ref root{QStringLiteral("org.a11y.atspi.Registry"),
                       QStringLiteral("/org/a11y/atspi/accessible/root")};
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kStartTimeoutMs) {
            for (const Ref& candidate : Children(root))
                for (const Ref& window : Children(candidate))
                    if (Property(window, kAccessible, "Name")
                            .toString()
                            .endsWith(QStringLiteral("Tactilo"))) {
                        *app = candidate;
                        return true;
                    }
            QThread::msleep(100);
        }
        return false;
    }

    void Walk(const Ref& ref, const QString& dock, std::vector<Node>* nodes) {
        Node node;
        node.ref = ref;
        node.role = RoleOf(ref);
        node.name = Property(ref, kAccessible, "Name").toString();
        node.description = Property(ref, kAccessible, "Description").toString();
        // Only the outermost match counts: once inside a dock, a frame named Plot does not start a
        // new one, and all below keeps the outer dock's name.
        const bool isDock =
            node.role == kRoleFrame && dock.isEmpty() &&
            (node.name == QStringLiteral("Replay") || node.name == QStringLiteral("Plot") ||
             node.name == QStringLiteral("Values"));
        node.dock = isDock ? node.name : dock;
        nodes->push_back(node);
        // Goes down depth first with the parent stored before its children. Each widget costs four
        // calls that wait for the program, so a walk takes time in a large window.
        for (const Ref& child : Children(ref)) Walk(child, node.dock, nodes);
    }

    // The pointer leads into the vector and holds as long as that is not changed. The role is
    // needed as well as the name: Plot is both a dock and a check box.
    const Node* Named(const std::vector<Node>& nodes, const QString& name, unsigned role) {
        for (const Node& n : nodes)
            if (n.name == name && n.role == role) return &n;
        return nullptr;
    }

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so the program ends first, then the launcher, then
    // the session bus they both use. The folder, declared before them, goes last.
    Child m_sessionBus, m_launcher, m_program;
    QString m_sessionAddress;
    std::unique_ptr<QDBusConnection> m_session, m_bus;
};

TEST_F(AccessibilityTest, EveryDockWidgetHasANameAndADescription) {
    StartProgram({QStringLiteral("--data"), QStringLiteral(TACTILO_SAMPLE_DATA),
                  QStringLiteral("--plot"), QStringLiteral("angle,f1j1"),
                  QStringLiteral("--values")});
    Ref app;
    ASSERT_TRUE(FindProgram(&app)) << "the program does not appear on the accessibility bus";
    std::vector<Node> nodes;
    Walk(app, QString(), &nodes);
    int inDocks = 0;
    for (const Node& n : nodes) {
        if (n.dock.isEmpty()) continue;
        ++inDocks;
        const unsigned named[] = {kRoleCheckBox, kRoleComboBox, kRoleLabel,   kRolePushButton,
                                  kRoleSlider,   kRoleTable,    kRoleToolBar, kRoleToggleButton};
        // Frames and other containers are passed over here, though they count in inDocks.
        if (std::find(std::begin(named), std::end(named), n.role) == std::end(named)) continue;
        // Header cells and list entries inside a table or a box are named by their texts.
        EXPECT_FALSE(n.name.isEmpty()) << "role " << n.role << " at " << n.ref.path.toStdString()
                                       << " in the " << n.dock.toStdString() << " dock has no name";
    }
    // Were the docks not recognised, the loop above would check nothing and pass. This makes sure
    // there was something to check.
    EXPECT_GT(inDocks, 20);
    // The new widgets by name, each with a description.
    const struct {
        const char* name;
        unsigned role;
    } expected[] = {
        {"Position", kRoleSlider},
        {"Record and time", kRoleLabel},
        {"Rate played", kRoleLabel},
        {"Play", kRolePushButton},
        {"First record", kRolePushButton},
        {"Back one record", kRolePushButton},
        {"On one record", kRolePushButton},
        {"Last record", kRolePushButton},
        {"Zoom in", kRolePushButton},
        {"Zoom out", kRolePushButton},
        {"Whole run", kRolePushButton},
        {"Export picture", kRolePushButton},
        {"Export CSV", kRolePushButton},
        {"Plot tools", kRoleToolBar},
        {"Values of the record", kRoleTable},
        {"Record shown", kRoleLabel},
    };
    for (const auto& e : expected) {
        const Node* node = Named(nodes, QString::fromLatin1(e.name), e.role);
        ASSERT_NE(node, nullptr) << e.name << " (role " << e.role << ") is not there";
        EXPECT_FALSE(node->description.isEmpty()) << e.name << " has no description";
    }
    // A box is named by the choice it shows, here as everywhere on this desktop.
    const Node* rate = Named(nodes, QStringLiteral("per frame"), kRoleComboBox);
    ASSERT_NE(rate, nullptr);
    EXPECT_FALSE(rate->description.isEmpty());
    // The checkable buttons: Loop and the dock toggles, named after what they switch.
    for (const char* name : {"Loop", "Plot", "Values"}) {
        // The toggles for Plot and Values bear the same names as their docks, so the role decides
        // which one is found.
        const Node* node = Named(nodes, QString::fromLatin1(name), kRoleCheckBox);
        ASSERT_NE(node, nullptr) << name;
        EXPECT_FALSE(node->description.isEmpty()) << name;
    }
}

TEST_F(AccessibilityTest, QueriesAreAnsweredWhilePlayingAtFullSpeed) {
    StartProgram({QStringLiteral("--data"), QStringLiteral(TACTILO_SAMPLE_DATA),
                  QStringLiteral("--loop"), QStringLiteral("--autoplay"), QStringLiteral("--plot"),
                  QStringLiteral("angle,f1j1"), QStringLiteral("--values")});
    Ref app;
    ASSERT_TRUE(FindProgram(&app));
    std::vector<Node> nodes;
    Walk(app, QString(), &nodes);
    const Node* scrubber = Named(nodes, QStringLiteral("Position"), kRoleSlider);
    ASSERT_NE(scrubber, nullptr);
    // Asks the program anew at each call, through the interface for widgets with a value, as the
    // Node holds no position.
    auto position = [&] {
        return Property(scrubber->ref, "org.a11y.atspi.Value", "CurrentValue").toDouble();
    };
    // Playing: the scrubber moves between two queries.
    double last = position();
    QElapsedTimer waited;
    waited.start();
    while (position() == last && waited.elapsed() < kStartTimeoutMs) QThread::msleep(20);
    // The loop ends on a movement or on the time limit, and this tells the two apart.
    ASSERT_NE(position(), last) << "the program does not play";

    // Twenty queries that the main thread must answer, each timed; the scrubber must have moved
    // meanwhile, so frames went on being drawn.
    std::vector<qint64> answered;
    int moved = 0;
    last = position();
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer query;
        query.start();
        const QString name = Property(scrubber->ref, kAccessible, "Name").toString();
        answered.push_back(query.elapsed());
        EXPECT_EQ(name, QStringLiteral("Position"));
        const double now = position();
        // Adds 1 when the position differs from the one in the turn before. A jump back to the
        // start, which --loop allows, counts as movement too.
        moved += now != last;
        last = now;
        QThread::msleep(20);
    }
    std::sort(answered.begin(), answered.end());
    // Element 10 of 20 sorted times: up to nine slow answers cannot raise it, so a short hold-up
    // of the machine does not fail the test.
    const qint64 median = answered[answered.size() / 2];
    // A bound far above what a frame takes: a query waits at most for the frame being drawn.
    EXPECT_LT(median, 1000) << "median answer after " << median << " ms";
    // At least 11 of the 20 turns must have seen a new position.
    EXPECT_GT(moved, 10) << "playback did not go on while the queries were answered";
}

}  // namespace
