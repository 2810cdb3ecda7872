/*
 * Checks how nodes of a parameter tree are addressed: lookup by path, paths from one node to
 * another, and the rules for names and paths. Before each test init builds the same small tree and
 * makes it the root of ParamSys; cleanup takes it down afterwards. The tables in the _data slots
 * feed the slot of the matching name row by row, while the other tests work on the member pointers
 * directly.
 */
#include "param/param.h"
#include "param/paramsys.h"

#include <QtTest>

using namespace hmi::param;

class TestParamPath : public QObject
{
    Q_OBJECT

    Param* m_root = nullptr;
    Param* m_files = nullptr;
    Param* m_config = nullptr;
    Param* m_gain = nullptr;
    Param* m_holder = nullptr;

private slots:
    void init()
    {
        ParamSysLocker locker;
        m_root = new Param(nullptr, QStringLiteral("System"));
        ParamSys::setRootNode(m_root);
        m_files = new Param(m_root, QStringLiteral("files"));
        auto* file = new Param(m_files, QStringLiteral("file1"));
        new Param(m_files, QStringLiteral("file22"));
        m_config = new Param(file, QStringLiteral("config"));
        m_gain = new Param(m_config, QStringLiteral("gain"));
        // The holder is a child of the node it belongs to and repeats that node's name plus
        // holderSuffix, which gives the path /files/file1/config/gain/gain_hd.
        m_holder = new Param(m_gain, QStringLiteral("gain") + QLatin1String(holderSuffix));
        new Param(m_config, QStringLiteral("velocity"));
    }
    void cleanup()
    {
        ParamSysLocker locker;
        // The root is withdrawn before it is deleted, so ParamSys is not left pointing at a freed
        // node.
        ParamSys::setRootNode(nullptr);
        delete m_root;
    }

    void resolution_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // the found node's path, or "null"
        QTest::newRow("absolute") << "/files/file1/config/gain" << "/files/file1/config/gain";
        QTest::newRow("without leading slash") << "files/file1/config" << "/files/file1/config";
        QTest::newRow("doubled separators") << "//files///file1/" << "/files/file1";
        QTest::newRow("holder") << "files/file1/config/gain/@" << "/files/file1/config/gain/gain_hd";
        // The @ part steps to the holder if the node has one and otherwise stays where it is, so
        // the next row can go on from file1 to config.
        QTest::newRow("no holder stays") << "files/file1/config/@" << "/files/file1/config";
        QTest::newRow("no holder continues") << "files/file1/@/config/velocity" << "/files/file1/config/velocity";
        QTest::newRow("marker ends the walk") << "files/./file1" << "/files";
        // Indexes count from 0 and files has two children, so #0 is file1 and #2 is one past the
        // last.
        QTest::newRow("first child") << "files/#0/config" << "/files/file1/config";
        QTest::newRow("index past the end") << "files/#2" << "null";
        QTest::newRow("negative index") << "files/#-1" << "null";
        QTest::newRow("not a number") << "files/#x" << "null";
        // Both file1 and file22 contain "file" followed by a digit; the earlier child wins.
        QTest::newRow("expression, first match") << "files/~file\\d" << "/files/file1";
        // The expression would match config, but that node is a grandchild of files and only
        // direct children are tried.
        QTest::newRow("expression, no match") << "files/~^conf" << "null";
        QTest::newRow("missing name") << "files/file3/config" << "null";
        QTest::newRow("missing below") << "files/file1/nothing" << "null";
    }
    void resolution()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        Param* found = findParamByPath(path);
        ParamSysLocker locker;
        QCOMPARE(found ? found->path() : QStringLiteral("null"), expected);
    }

    void missesAreRemembered()
    {
        QCOMPARE(findParamByPath(QStringLiteral("files/late")), nullptr);
        ParamSysLocker locker;
        Param late(nullptr, QStringLiteral("late"));
        // Attached without going through setParent's cache update: the remembered miss answers.
        QStringList parts{QStringLiteral("late")};
        QCOMPARE(m_files->resolvePath(parts), nullptr);
        // Attaching the node has to clear the remembered miss for its name; otherwise the next
        // lookup would still return null.
        late.setParent(m_files);
        parts = QStringList{QStringLiteral("late")};
        QCOMPARE(m_files->resolvePath(parts), &late);
    }

    void relativePaths()
    {
        ParamSysLocker locker;
        QCOMPARE(relativePathTo(m_gain, m_gain), QString());
        QCOMPARE(relativePathTo(m_gain, m_config), QStringLiteral("gain"));
        QCOMPARE(relativePathTo(m_config, m_gain), QStringLiteral("../"));
        // Four steps up, from gain_hd over gain, config and file1 to files, then down to file22:
        // still relative.
        QCOMPARE(relativePathTo(m_files->child(QStringLiteral("file22")), m_holder),
                 QStringLiteral("../../../../file22"));
        // Five levels below the common ancestor: absolute.
        Param deep(m_holder, QStringLiteral("deep"));
        QCOMPARE(relativePathTo(m_files, &deep), QStringLiteral("/files"));
        Param other(m_root, QStringLiteral("other"));
        m_gain->addDependency(&other);
        // Both lists are relative to the node asked: gain climbs four levels to the root, other
        // only one.
        QCOMPARE(m_gain->dependencyPaths(), QStringList{QStringLiteral("../../../../other")});
        QCOMPARE(other.observerPaths(), QStringList{QStringLiteral("../files/file1/config/gain")});
        // The link is cut while both ends exist, because other is destroyed when this function
        // returns.
        m_gain->removeDependency(&other);
    }

    void names_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("validName");
        QTest::addColumn<bool>("validPath");
        QTest::newRow("name") << "gain" << true << true;
        QTest::newRow("underscore and digits") << "_gate2" << true << true;
        QTest::newRow("leading digit") << "2gate" << false << false;
        QTest::newRow("path") << "/files/file1" << false << true;
        QTest::newRow("blank inside") << "gate a" << false << false;
        // Empty text is no name but counts as a path, so the two checks cannot stand in for each
        // other.
        QTest::newRow("empty") << "" << false << true;
    }
    void names()
    {
        QFETCH(QString, text);
        QFETCH(bool, validName);
        QFETCH(bool, validPath);
        QCOMPARE(isValidName(text), validName);
        QCOMPARE(isValidPath(text), validPath);
    }
};

QTEST_GUILESS_MAIN(TestParamPath)
#include "tst_parampath.moc"
