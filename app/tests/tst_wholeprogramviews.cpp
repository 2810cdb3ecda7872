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
// columns; its handles, drawn in difference mode, stay coloured) and whose rows run through
// the palette. Its rows from top to bottom.
struct ScaleStrip
{
    QRect rect;
    QVector<QRgb> rows;
};

constexpr int stripMinimumWidth = 8;
constexpr int stripMinimumHeight = 100;
// A piece of a scale that its pale middle splits off: the scale's pieces are joined again,
// and only the whole must be as tall as a scale.
constexpr int stripPieceMinimumHeight = 8;
constexpr int minimumScaleColours = 8;
// The runs a scale's two handles may add to its colours.
constexpr int handleRuns = 6;
// The tallest pale band inside a scale, and how far apart the left edges of its pieces
// may lie.
constexpr int scaleSplitGap = 40;
constexpr int scaleEdgeSlack = 4;

int distinctColours(const QVector<QRgb>& colours)
{
    QVector<QRgb> sorted = colours;
    std::sort(sorted.begin(), sorted.end());
    return int(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

QList<ScaleStrip> colourScaleStrips(const QImage& screen)
{
    QList<ScaleStrip> strips;
    QVector<bool> taken(screen.width() * screen.height(), false);
    for (int y = 0; y + stripPieceMinimumHeight <= screen.height(); y += 4) {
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
            if (right - x + 1 < stripMinimumWidth || right - x + 1 > screen.width() / 10)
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
            if (bottom - top + 1 < stripPieceMinimumHeight)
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
    // A palette's pale middle is no colour here: it splits a scale into two strips in one
    // column, which are one scale again.
    std::sort(strips.begin(), strips.end(), [](const ScaleStrip& a, const ScaleStrip& b) {
        return a.rect.left() != b.rect.left() ? a.rect.left() < b.rect.left() : a.rect.top() < b.rect.top();
    });
    QList<ScaleStrip> joined;
    for (const ScaleStrip& strip : strips) {
        if (!joined.isEmpty()) {
            ScaleStrip& last = joined.last();
            // The palette's top colour may run on into the frame beside the strip.
            if (std::abs(last.rect.left() - strip.rect.left()) <= scaleEdgeSlack
                && std::abs(last.rect.right() - strip.rect.right()) <= 1
                && strip.rect.top() - last.rect.bottom() <= scaleSplitGap) {
                // Read down the narrower piece's edge, which lies on the strip in both.
                const int column = std::max(last.rect.left(), strip.rect.left());
                for (int row = last.rect.bottom() + 1; row <= strip.rect.bottom(); ++row)
                    last.rows << screen.pixel(column, row);
                last.rect.setBottom(strip.rect.bottom());
                continue;
            }
        }
        joined << strip;
    }
    // A scale runs through the palette between its handles (a narrow window leaves the
    // palette's top colour over most of it); a view's image that happens to be one colour
    // across a few columns does not. Down a gradient each colour comes once (the handles
    // add a few runs); down a recorded image's noise the same colours come back again and
    // again.
    const auto noScale = [](const ScaleStrip& strip) {
        int runs = 1;
        for (int row = 1; row < strip.rows.size(); ++row)
            runs += strip.rows.at(row) != strip.rows.at(row - 1) ? 1 : 0;
        const int colours = distinctColours(strip.rows);
        return strip.rect.height() < stripMinimumHeight || colours < minimumScaleColours || runs > colours + handleRuns;
    };
    joined.erase(std::remove_if(joined.begin(), joined.end(), noScale), joined.end());
    return joined;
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

        QStringList found;
        for (const ScaleStrip& strip : strips)
            found << QStringLiteral("%1,%2 %3x%4 (%5 colours)")
                         .arg(strip.rect.x())
                         .arg(strip.rect.y())
                         .arg(strip.rect.width())
                         .arg(strip.rect.height())
                         .arg(distinctColours(strip.rows));
        QVERIFY2(strips.size() == 2, qPrintable(found.join(QLatin1String("; "))));
        std::sort(strips.begin(), strips.end(),
                  [](const ScaleStrip& a, const ScaleStrip& b) { return a.rect.top() < b.rect.top(); });
        const ScaleStrip& upper = strips.at(0);
        const ScaleStrip& lower = strips.at(1);
        QVERIFY2(upper.rect.bottom() < lower.rect.top(), "the B-scan's scale stands above the C-scan's");
        QVERIFY2(qAbs(upper.rect.right() - lower.rect.right()) <= 2, "both scales end at the sheet's right edge");
        QVERIFY(upper.rect.width() < screen.width() / 10);

        QVERIFY2(run.terminate() == 0, qPrintable(run.output()));
    }
};

QTEST_MAIN(TestWholeProgramViews)
#include "tst_wholeprogramviews.moc"
