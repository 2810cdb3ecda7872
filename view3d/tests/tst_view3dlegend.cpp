// The 3D views' legend: rows of icon and translated text, cleared and filled again,
// texts translated again after a change of language, the two styles.

#include "view3d/legend.h"
#include "view3d/setupview3dwidget.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTranslator>
#include <QtTest>

using hmi::view3d::View3DLegend;

namespace {
// Answers every text of the legend's context in upper case.
class UpperCaseTranslator : public QTranslator
{
public:
    // Qt passes the class name as context. The upper-casing makes a translated text easy to tell
    // from its source, for example "Probe" becomes "PROBE".
    QString translate(const char* context, const char* source, const char* /*disambiguation*/, int /*n*/) const override
    {
        if (QLatin1String(context) == QLatin1String("hmi::view3d::View3DLegend"))
            return QString::fromUtf8(source).toUpper();
        // A null string means "no translation here", so Qt goes on to other translators or the
        // source text.
        return QString();
    }
    // A QTranslator with no loaded file reports itself empty, and Qt then announces no language
    // change when it is installed.
    bool isEmpty() const override { return false; }
};

// Column 0 holds a row's icon and column 1 its text. An unfilled cell, or one holding something
// other than a QLabel, gives null.
QLabel* labelAt(const View3DLegend& legend, int row, int column)
{
    QLayoutItem* item = legend.grid()->itemAtPosition(row, column);
    return item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
}
} // namespace

// Each test builds its own legend, so none depends on the order in which they run.
class TestView3DLegend : public QObject
{
    Q_OBJECT

private slots:
    void rowsFillTheGridInOrder()
    {
        View3DLegend legend;
        legend.addEntry(QStringLiteral("Probe"), QString());
        legend.addEntry(QStringLiteral("Units: mm"), QStringLiteral("no-such-icon"));
        QCOMPARE(legend.sourceTexts(), (QStringList{QStringLiteral("Probe"), QStringLiteral("Units: mm")}));
        QCOMPARE(legend.textLabels().size(), 2);
        for (int row = 0; row < 2; ++row) {
            // This compares pointers: the label in the grid must be the very one the legend lists
            // for that row.
            QCOMPARE(labelAt(legend, row, 1), legend.textLabels()[row]);
            QLabel* icon = labelAt(legend, row, 0);
            QVERIFY(icon);
            // No image under the name: the row shows its text only.
            QVERIFY(icon->pixmap(Qt::ReturnByValue).isNull());
        }
        QCOMPARE(legend.textLabels()[1]->text(), QStringLiteral("Units: mm"));
    }

    // Every icon the set-up view's legend names is one of the program's own pictures.
    void setupViewRowsShowTheirIcons()
    {
        View3DLegend legend;
        for (const hmi::view3d::SetupView3DWidget::LegendRow& row : hmi::view3d::SetupView3DWidget::legendRows)
            legend.addEntry(QLatin1String(row.text), QLatin1String(row.icon));
        int shown = 0;
        for (int row = 0; row < legend.sourceTexts().size(); ++row) {
            // Entries were added in table order, so one index serves both the legend and
            // legendRows. Rows that name no icon are skipped.
            if (!*hmi::view3d::SetupView3DWidget::legendRows[row].icon)
                continue;
            QLabel* icon = labelAt(legend, row, 0);
            QVERIFY(icon);
            QVERIFY2(!icon->pixmap(Qt::ReturnByValue).isNull(), hmi::view3d::SetupView3DWidget::legendRows[row].icon);
            ++shown;
        }
        // The exact count keeps the loop from passing by skipping rows; it has to change when the
        // table gains or loses an icon.
        QCOMPARE(shown, 3);
    }

    void clearingStartsAgainAtTheFirstRow()
    {
        View3DLegend legend;
        // Clearing a legend that never had a row must be harmless.
        legend.clearEntries();
        QVERIFY(legend.sourceTexts().isEmpty());
        QVERIFY(legend.findChildren<QLabel*>().isEmpty());

        legend.addEntry(QStringLiteral("Part"), QString());
        legend.addEntry(QStringLiteral("Plan"), QString());
        legend.clearEntries();
        QVERIFY(legend.sourceTexts().isEmpty());
        QVERIFY(legend.textLabels().isEmpty());
        // No event loop runs in between, so the labels must have left the legend by the time
        // clearEntries() returns; deleteLater() alone would still leave them as children.
        QVERIFY(legend.findChildren<QLabel*>().isEmpty());

        legend.addEntry(QStringLiteral("Elements"), QString());
        QCOMPARE(labelAt(legend, 0, 1), legend.textLabels().first());
        // One row makes two labels, since the icon label exists even without an icon name.
        QCOMPARE(legend.findChildren<QLabel*>().size(), 2);
    }

    void retranslationChangesTheTextsOnly()
    {
        View3DLegend legend;
        legend.addEntry(QStringLiteral("Probe"), QString());
        legend.addEntry(QStringLiteral("Plan"), QString());
        QLabel* icon = labelAt(legend, 0, 0);
        UpperCaseTranslator translator;
        QCoreApplication::installTranslator(&translator);
        legend.retranslate();
        // The labels keep the texts set while the translator was installed, so the checks can
        // follow its removal.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(legend.textLabels()[0]->text(), QStringLiteral("PROBE"));
        QCOMPARE(legend.textLabels()[1]->text(), QStringLiteral("PLAN"));
        QCOMPARE(labelAt(legend, 0, 0), icon);
        // Source texts must stay untranslated, as they are the keys for the next translation.
        QCOMPARE(legend.sourceTexts().first(), QStringLiteral("Probe"));
    }

    void stylesFollowTheBackground()
    {
        View3DLegend legend;
        legend.addEntry(QStringLiteral("Part"), QString());
        legend.applyStyle(true);
        const QString light = legend.textLabels().first()->styleSheet();
        legend.applyStyle(false);
        const QString dark = legend.textLabels().first()->styleSheet();
        QVERIFY(!light.isEmpty());
        QVERIFY(light != dark);
        // Only the text label is styled; the icon label keeps an empty style sheet.
        QVERIFY(labelAt(legend, 0, 0)->styleSheet().isEmpty());
    }
};

QTEST_MAIN(TestView3DLegend)
#include "tst_view3dlegend.moc"
