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

    // Registered, a status travels in a variant that the parameter framework names, and
    // streams as one 32-bit integer both ways.
    void registeredStatus()
    {
        const int id = registerLawStatusType();
        QCOMPARE(registerLawStatusType(), id);
        QCOMPARE(QMetaType::type("hmi::LawStatusCode"), id);
        const QVariant value = QVariant::fromValue(focal::LawStatusCode(8));
        QVERIFY(hmi::param::isRegisteredEnumVariant(value));
        QCOMPARE(hmi::param::enumValueName(hmi::param::enumValueOf(value)), QStringLiteral("ProjectionAcrossZero"));

        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            QVERIFY(QMetaType::save(out, id, value.constData()));
        }
        QCOMPARE(bytes.size(), 4);
        QDataStream in(bytes);
        qint32 raw = 0;
        in >> raw;
        QCOMPARE(raw, 8);
        QDataStream again(bytes);
        focal::LawStatusCode back = focal::Success;
        QVERIFY(QMetaType::load(again, id, &back));
        QCOMPARE(int(back), 8);
    }
};

QTEST_APPLESS_MAIN(TestFocalLawTypes)
#include "tst_focallawtypes.moc"
