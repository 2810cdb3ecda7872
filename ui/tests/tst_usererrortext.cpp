// The failure texts a box shows: node paths of the live tree become the titles the user
// sees, everything else stays as written.

#include "model/document/tests/documentfixture.h"

#include "model/config/partnode.h"
#include "ui/usererrortext.h"

using namespace documenttest;

class TestUserErrorText : public Fixture
{
    Q_OBJECT

private slots:
    void pathsBecomeTitles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // %1 the thickness leaf's path, %2 its title; %3 the part's path, %4 its title.
        QTest::newRow("leaf first") << "%1: the value is out of range" << "\"%2\": the value is out of range";
        // A dot may be part of a name, so the match first swallows the full stop; it has to be
        // given back to the sentence.
        QTest::newRow("full stop after the path") << "No value in %1." << "No value in \"%2\".";
        QTest::newRow("two paths") << "%1 depends on %3" << "\"%2\" depends on \"%4\"";
        QTest::newRow("in brackets") << "thickness (%1) is bad" << "thickness (\"%2\") is bad";
        // The names gone and deeper lead to no node, so the leaf above them supplies the title and
        // both names vanish from the text.
        QTest::newRow("a child that is gone") << "%1/gone/deeper: missing" << "\"%2\": missing";
        QTest::newRow("a file on disk") << "/tmp/a.vlcfg cannot be written" << "/tmp/a.vlcfg cannot be written";
        // Only the first name leads to a node. At least two must do so before a path is replaced.
        QTest::newRow("a section alone") << "/files/nofile/config: missing" << "/files/nofile/config: missing";
        // The letter before the slash makes the path part of a longer word, which is left alone.
        QTest::newRow("inside a word") << "see x%1" << "see x%1";
        // %5 the file node's path: a file not saved yet has no name to put there.
        QTest::newRow("a file without a name") << "%5: b.txt is no file of ours" << "b.txt is no file of ours";
    }
    void pathsBecomeTitles()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        FileNode* file = addFile();
        QString leafPath;
        QString leafTitle;
        QString partPath;
        QString partTitle;
        {
            // The lock covers reading the paths and labels and is released with the block, before
            // userErrorText() takes it itself.
            ParamSysLocker locker;
            leafPath = file->config()->part()->thickness()->path();
            leafTitle = file->config()->part()->thickness()->label();
            partPath = file->config()->part()->path();
            partTitle = file->config()->part()->label();
        }
        const QString filePath = QStringLiteral("/files/") + file->objectName();
        QVERIFY(leafPath.startsWith(QStringLiteral("/files/")));
        QVERIFY(!leafTitle.isEmpty());
        // If the label equalled the object name, a title wrongly taken from the object name would
        // go unnoticed.
        QVERIFY(leafTitle != file->config()->part()->thickness()->objectName());
        const auto fill = [&](const QString& pattern) {
            QString filled = pattern;
            return filled.replace(QStringLiteral("%1"), leafPath)
                .replace(QStringLiteral("%2"), leafTitle)
                .replace(QStringLiteral("%3"), partPath)
                .replace(QStringLiteral("%4"), partTitle)
                .replace(QStringLiteral("%5"), filePath);
        };
        // The same markers are filled in both texts, so the rows need not know the name the
        // fixture gave the file.
        QCOMPARE(hmi::ui::userErrorText(fill(text)), fill(expected));
    }
};

// No widget is created here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestUserErrorText)
#include "tst_usererrortext.moc"
