// The law status codes' names as the configuration shows them.

#include "model/config/focallawtypes.h"

#include <QtTest>

using namespace hmi::model;

class TestFocalLawTypes : public QObject
{
    Q_OBJECT

private slots:
    void statusNames()
    {
        QCOMPARE(lawStatusNames().size(), int(focal::LawStatusCodeCount));
        QCOMPARE(lawStatusName(22), QStringLiteral("ModeNotSupported"));
        QCOMPARE(lawStatusName(30), QStringLiteral("LawStatusCode::30(BAD)"));
        QCOMPARE(lawStatusName(-1), QStringLiteral("LawStatusCode::-1(BAD)"));
    }
};

QTEST_APPLESS_MAIN(TestFocalLawTypes)
#include "tst_focallawtypes.moc"
