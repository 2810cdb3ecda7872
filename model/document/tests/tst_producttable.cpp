// The configuration's product definition table: an id without a definition file is
// reported once (a critical message box and a critical log line) and the default
// product's definition stands in; a reader that refreshes again without a change of the
// id does not recompute it.

#include "base/appmessagebox.h"
#include "base/logger.h"
#include "base/messagebox.h"
#include "base/tests/capturestream.h"
#include "model/document/tests/documentfixture.h"

#include <QApplication>
#include <QMessageBox>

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
};

QTEST_MAIN(TestProductTable)
#include "tst_producttable.moc"
