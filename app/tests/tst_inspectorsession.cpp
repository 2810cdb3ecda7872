// Whole program: an inspector's work survives a session. On the sectorial recording's
// opening sheet a gate is put on the A-scan and an annotation box on the sector view, the
// sheet is duplicated, and the session is saved, closed and opened again three times:
// each time every sheet comes back with the views and cursors it had, each cursor
// publishing what it published before, and no cursor is held by two views.

#include "wholeprogram.h"

#include "app/maintabwidget.h"
#include "views2d/cursors/cursorkinds.h"

#include <QDomDocument>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace wholeprogram;

namespace {

// What a sheet shows of the user's work: per view (in the sheet's order of type codes)
// its cursors' kinds and names, and each cursor's published values.
struct SheetWork
{
    QStringList cursors;
    std::map<QString, QString> published;
};

// A published value as text, numbers to the six significant digits a stored coordinate
// keeps, so that a value read back from its stored digits compares equal.
QString valueText(const QVariant& value)
{
    if (value.userType() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 6);
    return value.toString();
}

// The user's cursors of a sheet's views: the views' own point cursors and the crosshairs
// a view makes for itself on every load are left out, as no layout keeps them.
SheetWork workOf(const QList<ViewFrame>& frames)
{
    SheetWork work;
    for (const ViewFrame& frame : frames) {
        hmi::views2d::CursorList& list = frame.view->cursors();
        for (int i = 0; i < list.count(); ++i) {
            hmi::views2d::CursorBase* cursor = list.at(i);
            const int kind = cursor->kind();
            if (kind != hmi::views2d::GateKind && kind != hmi::views2d::RectBoxKind)
                continue;
            QString name;
            {
                hmi::param::ParamSysLocker locker;
                name = cursor->node() ? cursor->node()->primaryTextLeaf.value() : QString();
            }
            work.cursors << QStringLiteral("view %1: kind %2 %3").arg(frame.typeCode).arg(kind).arg(name);
            for (const auto& [suffix, value] : publishedOf(cursor))
                work.published[name + suffix] = valueText(value);
        }
    }
    work.cursors.sort();
    return work;
}

// The kinds of the cursor and annotation records a layout file holds, as "cursor gate".
QStringList cursorKindsIn(const QString& path)
{
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return {QStringLiteral("unreadable")};
    QStringList kinds;
    for (const char* tag : {"cursor", "annotation"}) {
        const QDomNodeList records = document.elementsByTagName(QLatin1String(tag));
        for (int i = 0; i < records.count(); ++i)
            kinds << QLatin1String(tag) + QLatin1Char(' ') + records.at(i).toElement().attribute(QStringLiteral("type"));
    }
    return kinds;
}

QString differences(const SheetWork& a, const SheetWork& b)
{
    QStringList lines;
    if (a.cursors != b.cursors)
        lines << QStringLiteral("cursors %1 against %2").arg(a.cursors.join(QLatin1String(", ")), b.cursors.join(QLatin1String(", ")));
    for (const auto& [name, value] : a.published) {
        const auto other = b.published.find(name);
        if (other == b.published.end())
            lines << QStringLiteral("%1 = %2 is gone").arg(name, value);
        else if (other->second != value)
            lines << QStringLiteral("%1 = %2, now %3").arg(name, value, other->second);
    }
    for (const auto& [name, value] : b.published)
        if (!a.published.count(name))
            lines << QStringLiteral("%1 = %2 is new").arg(name, value);
    return lines.join(QLatin1String("; "));
}

} // namespace

class TestInspectorSession : public WholeProgramTest
{
    Q_OBJECT

    // The sheets of the window and what each shows, every sheet shown so that its views
    // draw, once two reads a moment apart agree (the cursors measure what they stand on a
    // moment after the views have drawn).
    QList<SheetWork> sheetsOf(VorlanMainWindow* window)
    {
        const auto read = [&] {
            QList<SheetWork> sheets;
            hmi::app::MainTabWidget* tabs = window->tabWidget();
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                sheets << workOf(waitForViews(window, 4));
            }
            tabs->setCurrentIndex(0);
            return sheets;
        };
        QList<SheetWork> last = read();
        for (QDeadlineTimer settling(stepTimeoutMs); !settling.hasExpired();) {
            QTest::qWait(200);
            QList<SheetWork> now = read();
            bool same = now.size() == last.size();
            for (int i = 0; same && i < now.size(); ++i)
                same = differences(last[i], now[i]).isEmpty();
            if (same)
                return now;
            last = now;
        }
        return last;
    }

    // Saves the file with the window's command, closes the windows and opens the file
    // again: the window that shows it, or null.
    VorlanMainWindow* roundTripFile(VorlanMainWindow* window, const QString& path)
    {
        QAction* save = command(window, "file_saveFile");
        if (!save)
            return nullptr;
        save->trigger();
        QTest::qWait(200);
        closeAllWindows();
        return openRecording(path);
    }

private slots:
    // Through a session and through the data file's own sheets.
    void sheetsComeBackAsSaved_data()
    {
        QTest::addColumn<bool>("session");
        QTest::newRow("a session") << true;
        QTest::newRow("the data file's sheets") << false;
    }
    void sheetsComeBackAsSaved()
    {
        QFETCH(bool, session);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // A copy of the recording: the saves store its sheets with it.
        const QString copy = copyOfRun(QStringLiteral("sectorial"), folder.path());
        QVERIFY(!copy.isEmpty());
        VorlanMainWindow* window = openRecording(copy);
        QVERIFY(window);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        const QList<ViewFrame> frames = waitForViews(window, 4);
        QCOMPARE(frames.size(), 4);
        const auto frameOf = [&frames](int typeCode) {
            return *std::find_if(frames.cbegin(), frames.cend(), [typeCode](const ViewFrame& f) { return f.typeCode == typeCode; });
        };

        // A gate on the A-scan and an annotation box on the sector view, each made with the
        // window's command on the pane made current with a click.
        const struct
        {
            int typeCode;
            const char* command;
        } additions[] = {{1, "cursor_gate"}, {0, "annotation_rectbox"}};
        for (const auto& addition : additions)
            QVERIFY2(addByCommand(window, frameOf(addition.typeCode), addition.command), addition.command);

        // The sheet duplicated with the window's command.
        QAction* duplicate = command(window, "layout_copyTabSheet");
        QVERIFY(duplicate && duplicate->isEnabled());
        duplicate->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(window->tabWidget()->count(), 2, stepTimeoutMs);
        const QList<SheetWork> saved = sheetsOf(window);
        QCOMPARE(saved.size(), 2);
        for (const SheetWork& sheet : saved)
            QVERIFY2(sheet.cursors.size() == 2, qPrintable(sheet.cursors.join(QLatin1String(", "))));

        // Saved, closed and opened again three times, nothing drifts from what was saved.
        for (int round = 1; round <= 3; ++round) {
            forgetBoxes();
            const QString sessionPath = folder.filePath(QStringLiteral("work-%1.vlsession").arg(round));
            window = session ? roundTripSession(window, sessionPath, 4) : roundTripFile(window, copy);
            QVERIFY2(window, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(boxes().join(QLatin1String(" | ")))));
            QVERIFY2(boxes().filter(QRegularExpression(QStringLiteral("^[^?]"))).isEmpty(),
                     qPrintable(QStringLiteral("round %1: %2").arg(round).arg(boxes().join(QLatin1String(" | ")))));
            QTRY_COMPARE_WITH_TIMEOUT(window->tabWidget()->count(), 2, stepTimeoutMs);
            if (session && round == 1) {
                // The session names each cursor by its kind: the sheet's crosshair, the
                // views' own cursors, the gate and the box, nothing else.
                const QStringList kinds = cursorKindsIn(sessionPath);
                QVERIFY2(kinds.contains(QLatin1String("cursor gate")) && kinds.contains(QLatin1String("annotation rectbox"))
                             && kinds.contains(QLatin1String("cursor cartesian")),
                         qPrintable(kinds.join(QLatin1String(", "))));
                for (const QString& kind : kinds)
                    QVERIFY2(QStringList({"cursor gate", "annotation rectbox", "cursor cartesian", "cursor none"}).contains(kind),
                             qPrintable(kinds.join(QLatin1String(", "))));
            }
            const QList<SheetWork> shown = sheetsOf(window);
            QCOMPARE(shown.size(), 2);
            for (int sheet = 0; sheet < 2; ++sheet) {
                const QString drift = differences(saved[sheet], shown[sheet]);
                QVERIFY2(drift.isEmpty(), qPrintable(QStringLiteral("round %1, sheet %2: %3").arg(round).arg(sheet + 1).arg(drift)));
            }
        }
    }

    // A file the inspector only looked at, or saved with the session and not touched
    // since, closes with the plain question: nothing of it is unsaved.
    void closingAsksOnlyAboutChanges_data()
    {
        QTest::addColumn<bool>("work");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("looked at") << false << false << false;
        QTest::newRow("a gate added") << true << false << true;
        QTest::newRow("a gate added, the session saved") << true << true << false;
    }
    void closingAsksOnlyAboutChanges()
    {
        QFETCH(bool, work);
        QFETCH(bool, saved);
        QFETCH(bool, unsaved);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = copyOfRun(QStringLiteral("sectorial"), folder.path());
        QVERIFY(!copy.isEmpty());
        VorlanMainWindow* window = openRecording(copy);
        QVERIFY(window);
        const auto closing = qScopeGuard([] { closeAllWindows(); });
        QList<ViewFrame> frames = waitForViews(window, 4);
        // Looking: the frame bar stepped along the scan and back.
        hmi::app::AnalysisBar* frameBar = frameBarOf(frames);
        QVERIFY(frameBar);
        typeInto(frameBar, 30);
        typeInto(frameBar, 0);
        waitForViews(window, 4);
        if (work) {
            const ViewFrame ascan = *std::find_if(frames.cbegin(), frames.cend(), [](const ViewFrame& f) { return f.typeCode == 1; });
            QVERIFY(addByCommand(window, ascan, "cursor_gate"));
        }
        if (saved) {
            QVERIFY(saveSession(window, folder.filePath(QStringLiteral("work.vlsession"))));
            waitForViews(window, 4);
        }
        forgetBoxes();
        setAnswer(int(QMessageBox::Cancel));
        command(window, "file_closeFile")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes().isEmpty(), stepTimeoutMs);
        setAnswer(int(QMessageBox::Ok));
        const QString question = boxes().first();
        // Known: a data file's sheets are not yet compared with what the file holds, so a
        // data file is always said to have unsaved changes.
        if (!unsaved)
            QEXPECT_FAIL("", "a data file is always offered for saving", Continue);
        QVERIFY2(question.contains(QLatin1String("unsaved changes")) == unsaved, qPrintable(question));
    }
};

VORLAN_WHOLE_PROGRAM_MAIN(TestInspectorSession)
#include "tst_inspectorsession.moc"
