/*
 * Checks the global palettes and the fitting of colour gradients into a window. The palettes are
 * compared as a whole through differences(), which lists the places where two of them disagree,
 * and at single colours. The gradient rows give the stops, the window and the expected result.
 * Palettes must be built before a slot reads them, which initTestCase takes care of.
 */
#include "base/palettetheme.h"

#include <QtTest>

#include <QGuiApplication>

using namespace hmi;

namespace {
// The groups a palette stores colours for. They are listed by name, so loops over them do not
// depend on the numeric order of the enum.
const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

// Every (group, role) whose brush differs between the two palettes.
QStringList differences(const QPalette& a, const QPalette& b)
{
    // Entries are written as enum numbers, group first: Active and WindowText are both 0, so that
    // pair reads "0/0". Expected lists must be built in the same form.
    QStringList found;
    for (const QPalette::ColorGroup group : groups) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto colorRole = QPalette::ColorRole(role);
            if (a.brush(group, colorRole) != b.brush(group, colorRole))
                found << QStringLiteral("%1/%2").arg(group).arg(role);
        }
    }
    return found;
}

// Used only for the failure message, where colours appear as #rrggbb without their alpha.
QString stopsText(const QGradientStops& stops)
{
    QStringList parts;
    for (const QGradientStop& stop : stops)
        parts << QStringLiteral("%1 %2").arg(stop.first).arg(stop.second.name());
    return parts.join(QStringLiteral(", "));
}

// Lets the rows write positions as plain integers or doubles inside braces.
QGradientStops stopsOf(std::initializer_list<QPair<double, QColor>> stops)
{
    QGradientStops list;
    for (const auto& stop : stops)
        list.append({stop.first, stop.second});
    return list;
}
} // namespace

// QFETCH and addColumn pass values through the meta-type system, which has to know this type by
// name.
Q_DECLARE_METATYPE(QGradientStops)

class TestPaletteTheme : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase once before the other slots, so the palettes are filled by the
    // time these read them.
    void initTestCase() { buildPalettes(); }

    void activeVariantsDifferInTheActiveWindowTextOnly()
    {
        // Comparing with a list of one entry proves two things at once: this colour differs, and
        // no other brush does.
        const QString activeWindowText = QStringLiteral("%1/%2").arg(QPalette::Active).arg(QPalette::WindowText);
        QCOMPARE(differences(darkPalette, darkActivePalette), QStringList{activeWindowText});
        QCOMPARE(differences(lightPalette, lightActivePalette), QStringList{activeWindowText});
        QCOMPARE(darkActivePalette.color(QPalette::Active, QPalette::WindowText), QColor(0, 182, 222));
        QCOMPARE(lightActivePalette.color(QPalette::Active, QPalette::WindowText), QColor(0, 182, 222));
    }

    void darkAndLight()
    {
        QCOMPARE(darkPalette.color(QPalette::Inactive, QPalette::Window), QColor(Qt::black));
        QCOMPARE(darkPalette.color(QPalette::Active, QPalette::Text), QColor(Qt::white));
        QCOMPARE(lightPalette.color(QPalette::Active, QPalette::Base), QColor(Qt::white));
        QCOMPARE(lightPalette.color(QPalette::Inactive, QPalette::Light), QColor(60, 60, 60));
        for (const QPalette* palette : {&darkPalette, &lightPalette}) {
            for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                QCOMPARE(palette->color(QPalette::Disabled, role), QColor(120, 120, 120));
        }
    }

    // The two tinted palettes must agree in everything that does not depend on the tint. Yellow
    // for the inactive highlight and black for the disabled one are shared, so among the
    // highlights only the active one adds to the final count of 25.
    void tints()
    {
        const QPair<const QPalette*, QColor> tinted[] = {{&cyanTintPalette, QColor(0, 182, 222)},
                                                         {&greenTintPalette, QColor(36, 168, 52)}};
        for (const auto& [palette, tint] : tinted) {
            QCOMPARE(palette->color(QPalette::Inactive, QPalette::Window), tint);
            QCOMPARE(palette->color(QPalette::Active, QPalette::Highlight), tint);
            QCOMPARE(palette->color(QPalette::Inactive, QPalette::Highlight), QColor(255, 240, 0));
            QCOMPARE(palette->color(QPalette::Disabled, QPalette::Highlight), QColor(Qt::black));
            QCOMPARE(palette->color(QPalette::Disabled, QPalette::Window), tint);
            for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::BrightText, QPalette::ButtonText})
                QCOMPARE(palette->color(QPalette::Disabled, role), QColor(90, 90, 90));
        }
        // Eight roles in every group, and the active highlight.
        QCOMPARE(differences(cyanTintPalette, greenTintPalette).size(), 8 * 3 + 1);
    }

    void fitting_data()
    {
        // A stop at position p lands at low + p * (high - low), after the positions have been
        // stretched to 0..1. What falls outside 0..1 is cut off, with the colour at the cut
        // interpolated.
        QTest::addColumn<QGradientStops>("stops");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("symmetric");
        QTest::addColumn<QGradientStops>("fitted");
        const QColor red(255, 0, 0);
        const QColor blue(0, 0, 255);
        const QColor black(0, 0, 0);
        const QColor white(255, 255, 255);
        const QColor midway(127, 0, 127);
        const QGradientStops redBlueRed = stopsOf({{0, red}, {0.5, blue}, {1, red}});
        const QGradientStops blackWhite = stopsOf({{0, black}, {1, white}});

        // The stops span 2 to 6, so the middle one moves to (3 - 2) / 4 = 0.25.
        QTest::newRow("unit window normalises positions")
            << stopsOf({{2, red}, {3, blue}, {6, white}}) << 0.0 << 1.0 << false
            << stopsOf({{0, red}, {0.25, blue}, {1, white}});
        // Red lands at -0.5 and blue at 0.5, so the cut at 0 is halfway between them; half of 255
        // is expected as 127.
        QTest::newRow("wider window clips both ends")
            << redBlueRed << -0.5 << 1.5 << false << stopsOf({{0, midway}, {0.5, blue}, {1, midway}});
        // No stops are added at 0 and 1 when the window lies inside that range.
        QTest::newRow("narrower window") << blackWhite << 0.25 << 0.75 << false
                                         << stopsOf({{0.25, black}, {0.75, white}});
        // No stop reaches 0..1, so the first colour fills the range.
        QTest::newRow("window beyond the range") << redBlueRed << 2.0 << 3.0 << false
                                                 << stopsOf({{0, red}, {1, red}});
        QTest::newRow("single stop") << stopsOf({{0.3, blue}}) << 0.0 << 1.0 << false
                                     << stopsOf({{0, blue}, {1, blue}});
        QTest::newRow("empty") << QGradientStops() << 0.0 << 1.0 << false << QGradientStops();

        // The ends differ, so the gradient is run outwards from 0.5 in both directions. The
        // repeated stops at 0.5 are part of the expected result, because the test compares the
        // number of stops as well.
        QTest::newRow("symmetric, mirrored about the middle")
            << blackWhite << 0.0 << 1.0 << true
            << stopsOf({{0, white}, {0.5, black}, {0.5, black}, {0.5, black}, {0.5, black}, {1, white}});
        // Equal ends already look the same from both sides, so the gradient is not mirrored and
        // merely gets a second stop in the middle.
        QTest::newRow("symmetric, equal ends are kept")
            << redBlueRed << 0.0 << 1.0 << true << stopsOf({{0, red}, {0.5, blue}, {0.5, blue}, {1, red}});
        // A window twice as wide stretches each half: white would lie 1 away from the middle, but
        // the edge is only 0.5 away and so shows half of it, 127.
        QTest::newRow("symmetric, wider window clips at 1")
            << blackWhite << 0.0 << 2.0 << true
            << stopsOf({{0, QColor(127, 127, 127)}, {0.5, black}, {0.5, black}, {0.5, black}, {0.5, black},
                        {1, QColor(127, 127, 127)}});
        // Black would start at 0.5 - 0.5 = 0 for the right half; at the middle the colour is
        // already halfway to white, and white is reached at the edge.
        QTest::newRow("symmetric, window starting below crosses 0.5")
            << blackWhite << -1.0 << 1.0 << true
            << stopsOf({{0, white}, {0.5, QColor(127, 127, 127)}, {1, white}});
        QTest::newRow("symmetric, beyond the range takes the middle colour")
            << redBlueRed << 2.0 << 3.0 << true << stopsOf({{0, blue}, {1, blue}});
    }
    void fitting()
    {
        QFETCH(QGradientStops, stops);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(bool, symmetric);
        QFETCH(QGradientStops, fitted);
        const QGradientStops actual = fitGradient(stops, low, high, symmetric);
        bool same = actual.size() == fitted.size();
        // The loop condition stops at the first mismatch and is never entered for lists of
        // different size, so neither is read past its end. Positions have a tolerance, colours
        // must match exactly.
        for (int i = 0; same && i < actual.size(); ++i)
            same = std::abs(actual[i].first - fitted[i].first) < 1e-12 && actual[i].second == fitted[i].second;
        QVERIFY2(same, qPrintable(stopsText(actual) + " != " + stopsText(fitted)));
    }
};

// Starts a GUI application before initTestCase builds the palettes.
QTEST_MAIN(TestPaletteTheme)
#include "tst_palettetheme.moc"
