// The views' display preferences as start-up reads them: the compiled-in file, files that
// lack keys or hold values that are no numbers, and a file the store cannot read.

#include "model/state/displaypreferences.h"

#include "base/exception.h"
#include "model/state/stylecoordinates.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using hmi::model::DisplayPreferences;

namespace {

// The sixteen fields in the file's order of the record.
QList<qint64> displayFields(const DisplayPreferences& p)
{
    return {p.targetPixelSize, p.targetStyle, p.cursorLineWidth, p.autoShowPosition, p.aScanLineWidth,
            p.aScanLineColor, p.aScanLineHighContrastColor, p.envelopeLineWidth, p.envelopeLineColor,
            p.amplitudeAxisBackgroundColor, p.xAxisBackgroundColor, p.yAxisBackgroundColor,
            p.zAxisBackgroundColor, p.metalPathAxisBackgroundColor, p.focalLawAxisBackgroundColor, p.gridColor};
}

// What a file without any of the keys gives.
QList<qint64> defaultFields()
{
    return {5, 1, 1, 1, 1, 0x00FF00, 0x000000, 2, 0x00FF00, 0x525DD3, 0xC452D3, 0xDD6B1A, 0x1A2ADD, 0x4FB520,
            0xE2D431, 0x938888};
}

} // namespace

class TestDisplayPreferences : public QObject
{
    Q_OBJECT

private slots:
    void loadedFields_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<qint64>>("fields");
        QList<qint64> compiledIn = defaultFields();
        compiledIn[8] = 0xFF0000;
        QTest::newRow("compiled-in file") << QString::fromLatin1(hmi::model::viewAppearanceResource) << QByteArray()
                                          << compiledIn;
        QTest::newRow("no keys") << QString() << QByteArray("[other]\nkey=1\n") << defaultFields();
        QTest::newRow("missing file") << QStringLiteral("missing.ini") << QByteArray() << defaultFields();
        QList<qint64> notNumbers = defaultFields();
        notNumbers[0] = 0;
        notNumbers[2] = 0;
        notNumbers[4] = 0;
        notNumbers[8] = 0;
        notNumbers[15] = 0;
        QTest::newRow("no numbers, negative unsigned") << QString()
                                         << QByteArray("gridColor=grey\n[cursor]\ntargetPixelSize=big\nlineWidth=-3\n"
                                                       "[aScan]\nlineWidth=-1\n[envelope]\nlineColor=red\n")
                                         << notNumbers;
    }
    void loadedFields()
    {
        QFETCH(QString, resource);
        QFETCH(QByteArray, text);
        QFETCH(QList<qint64>, fields);
        QTemporaryDir folder;
        QString path = resource.startsWith(QLatin1Char(':')) ? resource : folder.filePath(resource);
        if (resource.isEmpty()) {
            path = folder.filePath(QStringLiteral("view.ini"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
        DisplayPreferences preferences;
        preferences.loadDisplayPreferences(path);
        QCOMPARE(displayFields(preferences), fields);
    }

    // A file the store finds malformed is reported; the fields take what could be read.
    void malformedFileIsReported()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("broken.ini"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[cursor\ntargetPixelSize=7\n");
        file.close();
        DisplayPreferences preferences;
        QVERIFY_EXCEPTION_THROWN(preferences.loadDisplayPreferences(path), hmi::Exception);
    }

    // Styles made after start-up take the axis colour of their kind from the record; one
    // made before it shows magenta.
    void stylesTakeAxisColours()
    {
        DisplayPreferences& record = DisplayPreferences::instance();
        const DisplayPreferences saved = record;
        record = DisplayPreferences();
        QCOMPARE(hmi::model::createCoordinateStyle(0, 1, 0.0)->color, 0xffff00ffu);
        record.loadDisplayPreferences(QString::fromLatin1(hmi::model::viewAppearanceResource));
        const QList<quint32> expected{0xffc452d3u, 0xff000000u, 0xff1a2addu, 0xffe2d431u, 0xff4fb520u,
                                      0xff525dd3u, 0xffdd6b1au, 0xffc452d3u, 0xff000000u};
        QList<quint32> colours;
        for (int kind = 0; kind < expected.size(); ++kind)
            colours << hmi::model::createCoordinateStyle(kind, 1, 0.0)->color;
        record = saved;
        QCOMPARE(colours, expected);
    }
};

QTEST_GUILESS_MAIN(TestDisplayPreferences)
#include "tst_displaypreferences.moc"
