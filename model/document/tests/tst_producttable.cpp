// The configuration's product definition table: an id without a definition file is
// reported once (a critical message box and a critical log line) and the default
// product's definition stands in; a reader that refreshes again without a change of the
// id does not recompute it. Without the default product's definition the refresh
// fails, and the file's own readers take their defaults.

#include "base/appmessagebox.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "base/tests/capturestream.h"
#include "model/document/tests/documentfixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>

using namespace documenttest;

class TestProductTable : public Fixture
{
    Q_OBJECT

    QStringList m_boxes;

private slots:
    void initTestCase()
    {
        Fixture::initTestCase();
        setLogLevel(LogCritical);
        setMessageBoxPresenter([this](AppMessageBox& box) {
            m_boxes << box.text();
            return int(QMessageBox::Ok);
        });
    }
    void cleanupTestCase() { setMessageBoxPresenter({}); }

    void unknownProduct()
    {
        m_boxes.clear();
        const QString unknown = QStringLiteral("noSuchProduct");
        QVERIFY(!productCatalogue().productFileExists(unknown));
        const QVariantHash fallback = productCatalogue().productDefinition(ProductProperties::fallbackProductId());
        QVERIFY(!fallback.isEmpty());
        ConfigNode* config = addFile()->config();
        QByteArray log;
        {
            CaptureStream err(stderr);
            ParamSysLocker locker(false);
            ProductProperties* table = config->productProperties();
            table->refresh();
            config->productId()->setValue(unknown);
            table->refresh();
            QCOMPARE(table->properties(), fallback);
            QVERIFY(table->saved().isEmpty());
            table->refresh();
            table->refresh();
            QCOMPARE(table->properties(), fallback);
            log = err.text();
            ParamSys::commitPending();
        }
        const QList<QByteArray> critical = log.split('\n');
        int lines = 0;
        for (const QByteArray& line : critical)
            if (line.contains("CRIT!") && line.contains(unknown.toLatin1()))
                ++lines;
        QCOMPARE(lines, 1);
        QTRY_COMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes.first().contains(unknown));
        QVERIFY(m_boxes.first().contains(QCoreApplication::applicationName()));
        QTest::qWait(50);
        QCOMPARE(m_boxes.size(), 1);
    }

    // With the default product's definition missing too there is nothing to fall back
    // on: after the message and the log line the refresh throws (code 5) and leaves the
    // table empty, and a file is still made, its readers on their own defaults. The
    // catalogue reads the product folder beside the program, so the test runs again
    // from a copy of itself beside a folder without the default product.
    void defaultProductMissing()
    {
        const QString fallbackId = ProductProperties::fallbackProductId();
        if (productCatalogue().productFileExists(fallbackId)) {
            QStringList others = productCatalogue().listProductFiles();
            others.removeAll(fallbackId);
            QVERIFY(!others.isEmpty());
            QTemporaryDir copy;
            const QString bin = copy.filePath(QStringLiteral("bin"));
            const QString products = copy.filePath(QStringLiteral("share/vorlan/products"));
            QVERIFY(QDir().mkpath(bin) && QDir().mkpath(products));
            QVERIFY(QFile::copy(productCatalogue().productFileName(others.first()),
                                products + QLatin1Char('/') + QFileInfo(productCatalogue().productFileName(others.first())).fileName()));
            const QString program = bin + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
            QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
            QProcess run;
            run.setProcessChannelMode(QProcess::MergedChannels);
            run.start(program, {QStringLiteral("defaultProductMissing")});
            QVERIFY(run.waitForFinished(300000));
            const QByteArray output = run.readAll();
            // The verdict is the copy's report; its exit code also counts leak reports of
            // the platform libraries, which the copy's environment may not suppress.
            QVERIFY2(run.exitStatus() == QProcess::NormalExit, output.constData());
            QVERIFY2(output.contains("PASS   : TestProductTable::defaultProductMissing()"), output.constData());
            QVERIFY2(output.contains(" 0 failed,"), output.constData());
            if (QTest::currentTestFailed())
                copy.setAutoRemove(false);
            return;
        }
        const QString unknown = QStringLiteral("noSuchProduct");
        ConfigNode* config = addFile()->config();
        QByteArray log;
        int code = 0;
        {
            CaptureStream err(stderr);
            ParamSysLocker locker(false);
            ProductProperties* table = config->productProperties();
            config->productId()->setValue(unknown);
            try {
                table->refresh();
            } catch (const Exception& e) {
                code = e.code();
            }
            QVERIFY(table->properties().isEmpty());
            QVERIFY(table->refreshedProperties().isEmpty());
            // A check of the table answers instead of throwing.
            QVERIFY(!table->isValid());
            log = err.text();
            ParamSys::discardPending();
        }
        QCOMPARE(code, int(InternalError));
        QVERIFY2(log.contains("CRIT!") && log.contains(unknown.toLatin1()), log.constData());
        QTRY_VERIFY(m_boxes.join(QLatin1Char('\n')).contains(unknown));
    }
};

QTEST_MAIN(TestProductTable)
#include "tst_producttable.moc"
