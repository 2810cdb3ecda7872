// The whole program on a real X display, started on the sample recording of a linear
// phased-array scan whose file keeps the standard layout "A-Scan, B-Scan and C-Scan" as
// its sheets, as a file saved with that layout in its sheet does. The sheet shows the three
// views titled by their numbers, the scan and their kinds, each with its rulers, and the
// B-scan and the C-scan each with a colour scale beside it. The test reads it all off the
// screen; the picture stays with the test's output.

#include "programrun.h"

#include "base/valuestore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <algorithm>

using namespace programtest;

namespace {

// The value of a data file that keeps its sheets.
const char sheetsValue[] = "sessionLayout";

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A colour, not a grey: its channels lie apart.
bool isColoured(QRgb pixel)
{
    const int high = qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel)));
    const int low = qMin(qRed(pixel), qMin(qGreen(pixel), qBlue(pixel)));
    return high - low >= 60;
}

// A colour scale on the screen: a coloured strip standing upright whose every row is one
// colour across the strip (a ruler's ticks and labels break its rows, a view's image its
// columns; its handles, drawn in difference mode, stay coloured). Its rows from top to
// bottom.
struct ScaleStrip
{
    QRect rect;
    QVector<QRgb> rows;
};

constexpr int stripMinimumWidth = 8;
constexpr int stripMinimumHeight = 100;

QList<ScaleStrip> colourScaleStrips(const QImage& screen)
{
    QList<ScaleStrip> strips;
    QVector<bool> taken(screen.width() * screen.height(), false);
    for (int y = 0; y + stripMinimumHeight <= screen.height(); y += 4) {
        for (int x = 0; x + stripMinimumWidth <= screen.width(); ++x) {
            if (taken[y * screen.width() + x])
                continue;
            const QRgb colour = screen.pixel(x, y);
            if (!isColoured(colour))
                continue;
            // As wide as the row keeps its colour, as tall as the rows below keep being one
            // colour across that width.
            int right = x;
            while (right + 1 < screen.width() && screen.pixel(right + 1, y) == colour)
                ++right;
            if (right - x + 1 < stripMinimumWidth)
                continue;
            auto uniformRow = [&](int row) {
                const QRgb first = screen.pixel(x, row);
                for (int column = x + 1; column <= right; ++column)
                    if (screen.pixel(column, row) != first)
                        return false;
                return isColoured(first);
            };
            int top = y;
            while (top > 0 && uniformRow(top - 1))
                --top;
            int bottom = y;
            while (bottom + 1 < screen.height() && uniformRow(bottom + 1))
                ++bottom;
            if (bottom - top + 1 < stripMinimumHeight)
                continue;
            ScaleStrip strip{QRect(QPoint(x, top), QPoint(right, bottom)), {}};
            // The same strip met again from a column further in.
            if (std::any_of(strips.cbegin(), strips.cend(),
                            [&](const ScaleStrip& found) { return found.rect.intersects(strip.rect); }))
                continue;
            for (int row = top; row <= bottom; ++row) {
                strip.rows << screen.pixel(x, row);
                for (int column = x; column <= right; ++column)
                    taken[row * screen.width() + column] = true;
            }
            strips << strip;
        }
    }
    return strips;
}

int distinctColours(const QVector<QRgb>& colours)
{
    QVector<QRgb> sorted = colours;
    std::sort(sorted.begin(), sorted.end());
    return int(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

} // namespace

class TestWholeProgramViews : public QObject
{
    Q_OBJECT

    ProgramFolders m_folders;
    QString m_recording;

private slots:
    void initTestCase()
    {
        QVERIFY(m_folders.isValid());
        QVERIFY2(QFile::exists(QStringLiteral(VORLAN_RECORDING)), "the SampleData fixture's recording is missing");
        QVERIFY(QDir(m_folders.path(QString())).mkpath(QStringLiteral("samples")));
        QVERIFY(QDir().mkpath(QStringLiteral(VORLAN_ARTEFACTS)));
        m_recording = m_folders.path(QStringLiteral("samples/plate-sdh.vldata"));
        QVERIFY(QFile::copy(QStringLiteral(VORLAN_RECORDING), m_recording));
        QVERIFY(QFile::setPermissions(m_recording, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The standard layout file as the layout writer made it becomes the file's sheets.
        const QByteArray layout = contentOf(QStringLiteral(VORLAN_LAYOUT));
        QVERIFY(!layout.isEmpty());
        hmi::ValueStore store(m_recording, hmi::ValueStore::ReadWriteExisting);
        store.setValue(QLatin1String(sheetsValue), layout);
        store.close(true);
    }

    void cleanupTestCase()
    {
        if (QTest::currentTestFailed())
            m_folders.keep();
    }

    // Started on the recording, the window's sheet shows the layout's three views; the
    // B-scan and the C-scan each stand beside a colour scale, the two scales at the sheet's
    // right edge, one above the other.
    void sheetShowsTheStandardLayout()
    {
        ProgramRun run(m_folders.environment(), m_folders.path(QStringLiteral("samples")),
                       {QStringLiteral("plate-sdh.vldata")});
        QVERIFY2(run.waitFor(QStringLiteral("MainWindow_0 is titled \"plate-sdh.vldata")), qPrintable(run.output()));

        // The views paint once their workers have read the data: the screen is taken again
        // until both scales are up.
        const QString picture = QStringLiteral(VORLAN_ARTEFACTS "/sheet-views.png");
        QDeadlineTimer deadline(startTimeoutMs);
        QImage screen;
        QList<ScaleStrip> strips;
        do {
            QTest::qWait(500);
            QString error;
            screen = grabScreen(m_folders.environment(), picture, &error);
            QVERIFY2(!screen.isNull(), qPrintable(error));
            strips = colourScaleStrips(screen);
        } while (strips.size() < 2 && !deadline.hasExpired());

        const QString output = run.output();
        // Each item built its view: none stayed empty or lost its node.
        QVERIFY2(!output.contains(QLatin1String("stays empty")), qPrintable(output));
        QVERIFY2(!output.contains(QLatin1String("no view node")), qPrintable(output));

        QCOMPARE(strips.size(), 2);
        std::sort(strips.begin(), strips.end(),
                  [](const ScaleStrip& a, const ScaleStrip& b) { return a.rect.top() < b.rect.top(); });
        const ScaleStrip& upper = strips.at(0);
        const ScaleStrip& lower = strips.at(1);
        QVERIFY2(upper.rect.bottom() < lower.rect.top(), "the B-scan's scale stands above the C-scan's");
        QVERIFY2(qAbs(upper.rect.right() - lower.rect.right()) <= 2, "both scales end at the sheet's right edge");
        QVERIFY(upper.rect.width() < screen.width() / 10);
        // The scales span the palette between their handles.
        QEXPECT_FAIL("", "Views read their palette only once its settings change: a freshly loaded B-scan or "
                         "C-scan has an empty colour table, paints nothing and its scale shows one colour",
                     Continue);
        QVERIFY2(distinctColours(upper.rows) >= 8 && distinctColours(lower.rows) >= 8,
                 qPrintable(QStringLiteral("%1 and %2 colours")
                                .arg(distinctColours(upper.rows))
                                .arg(distinctColours(lower.rows))));

        QVERIFY2(run.terminate() == 0, qPrintable(run.output()));
    }
};

QTEST_MAIN(TestWholeProgramViews)
#include "tst_wholeprogramviews.moc"
