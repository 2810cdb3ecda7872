// vorlan-viewdemo FILE TYPE...: one window that shows a recording's views of the given type
// codes, each made by the view kinds' makers as the view factory makes it, all following
// one cursor (the box kinds each their own box). A code without a class is told on stderr
// and left out; the others show.
//
//     vorlan-viewdemo plate-sdh.vldata 1 2 7
//     vorlan-viewdemo --grab /tmp/grabs plate-sdh.vldata 2 7   (pictures, then quits)
//     vorlan-viewdemo --angular plate-sdh.vldata 2              (with an angular cursor)
//     vorlan-viewdemo --grab /tmp/grabs --position 30 --law 3 plate-sdh.vldata 0 1
//                                                 (the views' cursor on that position and law)

#include "tools/viewdemo/viewdemosupport.h"

#include "views2d/viewworkerthread.h"

#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/state/viewenums.h"
#include "param/valueleaf.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace viewdemo;

// One view and its pane, and how many results its worker has applied.
struct ShownView
{
    // Names the type in the picture's file name. The view's position among the shown views is not
    // kept here; it is the entry's index in the vector.
    int code = 0;
    // The grid places this pane in the window, so the pointer does not own it. It has to stay
    // alive until stopView() has been given it together with the view.
    ViewPane* pane = nullptr;
    std::unique_ptr<hmi::views2d::ViewBase> view;
    // Shared so that the signal handler can hold its own reference while the entry is moved into
    // the vector. Atomic because the handler runs in whichever thread emits the signal, while
    // main() reads the count.
    std::shared_ptr<std::atomic<int>> results = std::make_shared<std::atomic<int>>(0);
};

// A picture counts as shown when it holds more than one colour.
bool hasContent(const QImage& image)
{
    // A null image has no pixel (0, 0) to compare with, so it counts as blank.
    if (image.isNull())
        return false;
    // RGB32 stores one QRgb per pixel with the alpha fixed at 0xff. The scan lines can then be
    // read as QRgb arrays, and a difference in transparency alone does not count as content.
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    // One differing pixel is enough to return early; a picture of a single colour is read to its
    // end.
    const QRgb first = pixels.pixel(0, 0);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (line[x] != first)
                return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    registerModelSections();
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorlan"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows the views of the given type codes on a recording."));
    parser.addHelpOption();
    const QCommandLineOption grabOption(
        QStringLiteral("grab"),
        QStringLiteral("Save each view's picture as FOLDER/view-<index>-<type>.png once its data have been drawn "
                       "(or after --wait), then quit."),
        QStringLiteral("folder"));
    const QCommandLineOption waitOption(QStringLiteral("wait"),
                                        QStringLiteral("Longest wait for the views' data with --grab (default 20000)."),
                                        QStringLiteral("ms"), QStringLiteral("20000"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("The window's size (default 1280x800)."),
                                        QStringLiteral("WxH"), QStringLiteral("1280x800"));
    const QCommandLineOption angularOption(QStringLiteral("angular"),
                                           QStringLiteral("Adds an angular cursor to each view (the arrow keys step it)."));
    const QCommandLineOption positionOption(
        QStringLiteral("position"),
        QStringLiteral("Puts the views' cursor on this cell of the scan axis once they have drawn, as the analysis "
                       "bar's frame slider does."),
        QStringLiteral("cell"));
    const QCommandLineOption lawOption(QStringLiteral("law"),
                                       QStringLiteral("Puts the views' cursor on this focal law, as the analysis "
                                                      "bar's law slider does."),
                                       QStringLiteral("law"));
    parser.addOptions({grabOption, waitOption, sizeOption, angularOption, positionOption, lawOption});
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A .vldata or .vlcfg file."));
    parser.addPositionalArgument(QStringLiteral("type"), QStringLiteral("View type codes."), QStringLiteral("TYPE..."));
    // Ends the program by itself on --help or an unknown option, so the code below sees known
    // options only.
    parser.process(application);

    const QStringList arguments = parser.positionalArguments();
    std::vector<int> codes;
    // Needs the file and at least one type. toInt() writes this same flag, so the loop stops at
    // the first type that is not a number, and the check below turns the run down.
    bool argumentsRead = arguments.size() >= 2;
    for (int i = 1; i < arguments.size() && argumentsRead; ++i) {
        const int code = arguments.at(i).toInt(&argumentsRead);
        codes.push_back(code);
    }
    // "1280x800" gives two parts. With "1280" alone, value(1) returns an empty string whose
    // conversion fails, and "800x600x2" is caught by the count of parts.
    const QStringList sizeParts = parser.value(sizeOption).split(QLatin1Char('x'));
    bool widthRead = false, heightRead = false, waitRead = false;
    const int width = sizeParts.value(0).toInt(&widthRead);
    const int height = sizeParts.value(1).toInt(&heightRead);
    const int waitMs = parser.value(waitOption).toInt(&waitRead);
    // Both sides may run from 64 to 8192 inclusive. A wait of 0 is accepted and makes the wait
    // loops below end at once.
    if (!argumentsRead || sizeParts.size() != 2 || !widthRead || !heightRead || width < 64 || height < 64
        || width > 8192 || height > 8192 || !waitRead || waitMs < 0) {
        std::fprintf(stderr, "vorlan-viewdemo: bad arguments\n%s", qPrintable(parser.helpText()));
        return 2;
    }
    // The cursor's leaves to write once the views have drawn: the analysis bar's kinds 8
    // (the scan cell) and 3 (the law).
    std::vector<std::pair<int, int>> cursorMoves;
    // With --position 30 --law 3 this leaves {8, 30} and {3, 3}, in that order. An option that was
    // not given adds nothing, so its leaf is left as it is; 0 is a valid value and is written.
    for (const auto& [option, kind] : {std::pair{&positionOption, 8}, std::pair{&lawOption, 3}}) {
        if (!parser.isSet(*option))
            continue;
        bool read = false;
        const int value = parser.value(*option).toInt(&read);
        if (!read || value < 0) {
            std::fprintf(stderr, "vorlan-viewdemo: bad arguments\n%s", qPrintable(parser.helpText()));
            return 2;
        }
        cursorMoves.emplace_back(kind, value);
    }
    const QString path = QFileInfo(arguments.first()).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        tell(QStringLiteral("%1 is not a file").arg(path));
        return 1;
    }
    const bool grabbing = parser.isSet(grabOption);
    const QString grabFolder = parser.value(grabOption);
    // mkpath() creates missing parents and also succeeds when the folder exists. Checking here
    // ends the run before the model is started and the views are waited for.
    if (grabbing && !QDir().mkpath(grabFolder)) {
        tell(QStringLiteral("cannot make the folder %1").arg(grabFolder));
        return 1;
    }

    startModel();

    // Failures from here on set this status instead of returning, so that stopModel() is still
    // reached. The block below ends the life of the window and the views before that call.
    int status = 0;
    {
        hmi::model::FileNode* file = openRecording(path);
        const QString scanId = file ? firstScanId(file) : QString();
        // The scan id is also empty when no file was opened, so the message needs both tests.
        if (file && scanId.isEmpty())
            tell(QStringLiteral("%1 has no scan to show").arg(path));
        if (!file || scanId.isEmpty()) {
            status = 1;
        } else {
            // Declared before the vector of views, so it is destroyed after it, and the panes in
            // its grid last through the stopView() loop.
            QWidget window;
            window.setWindowTitle(QStringLiteral("vorlan-viewdemo %1").arg(QFileInfo(path).fileName()));
            auto* grid = new QGridLayout(&window);
            // Three codes give 2 columns and five give 3 (the root 2.24 rounded up). The count is
            // of the codes asked for, not of the views made; it is at least 1, which the division
            // and remainder below rely on.
            const int columns = codes.size() <= 2 ? int(codes.size()) : int(std::ceil(std::sqrt(double(codes.size()))));
            window.resize(width, height);
            std::vector<ShownView> shown;
            QString cursorId;
            for (size_t i = 0; i < codes.size(); ++i) {
                ShownView entry;
                entry.code = codes[i];
                entry.pane = new ViewPane(int(i), QStringLiteral("type %1").arg(codes[i]));
                // The cell comes from the number of views made so far, not from i, so a left-out
                // code leaves no gap. For codes 2 3 7 47 with 3 and 47 left out, type 7 has i = 2
                // but takes cell 1: row 0, column 1.
                grid->addWidget(entry.pane, int(shown.size()) / columns, int(shown.size()) % columns);
                // A box kind follows a box of its own, as a sheet's item makes it; the others
                // follow the first point kind's cursor.
                const bool ownBox = hmi::model::isBoxViewType(codes[i]);
                entry.view = startView(codes[i], file, scanId, ownBox ? QString() : cursorId, entry.pane);
                if (!entry.view) {
                    // Deleting the widget also takes it out of the grid, and the next view gets
                    // the same cell.
                    delete entry.pane;
                    continue;
                }
                // Runs only for a view that was made, so a left-out first code does not stop a
                // later one from supplying the cursor.
                if (cursorId.isEmpty() && !ownBox)
                    cursorId = entry.view->boundCursorId();
                // A refusal is only told: the view stays and the exit status does not change.
                if (parser.isSet(angularOption) && entry.view->addAngularCursor(-1).isEmpty())
                    tell(QStringLiteral("the view of type %1 takes no angular cursor").arg(codes[i]));
                const auto results = entry.results;
                // With a direct connection the count rises in the emitting thread, without waiting
                // for this thread's event loop. The lambda captures the shared pointer, not the
                // entry, which is moved away just below.
                QObject::connect(entry.view->worker(), &hmi::views2d::ViewWorkerThread::resultApplied, entry.view->worker(),
                                 [results] { ++*results; }, Qt::DirectConnection);
                shown.push_back(std::move(entry));
            }
            if (shown.empty()) {
                tell(QStringLiteral("none of the types has a view"));
                status = 1;
            } else {
                window.show();
                if (grabbing) {
                    // Every view's first result drawn, or the wait over; then one more turn
                    // of the event loop for the paints it asked for.
                    QElapsedTimer clock;
                    clock.start();
                    const auto allDrawn = [&shown] {
                        for (const ShownView& entry : shown)
                            if (entry.results->load() == 0)
                                return false;
                        return true;
                    };
                    // Each pass handles events for at most about 20 ms, then tests both conditions
                    // again. Running out of time is no error: the view is still grabbed and its
                    // line says "(no result)".
                    while (!allDrawn() && clock.elapsed() < waitMs)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                    if (!cursorMoves.empty()) {
                        {
                            // The lock covers only the lookup and the writes; the block releases
                            // it before events are handled again.
                            hmi::param::ParamSysLocker locker(false);
                            hmi::model::CursorMeasurements* point = shown.front().view->boundCursorNode()->point(0);
                            // The writes go to the first shown view's cursor, and views bound to
                            // the same cursor id follow it. A kind without a qint32 leaf makes the
                            // cast null and is skipped.
                            for (const auto& [kind, value] : cursorMoves)
                                if (auto* leaf = dynamic_cast<hmi::param::ValueLeaf<qint32>*>(point->analysisLeaf(kind)))
                                    leaf->setValue(value);
                        }
                        // The views that show the cursor's frame bring another result.
                        std::vector<int> before;
                        // Views that have drawn already count 1 or more, so a test against zero
                        // would pass at once. The wait looks for a rise over these numbers
                        // instead.
                        for (const ShownView& entry : shown)
                            before.push_back(entry.results->load());
                        // Gives the second wait the full time again, however long the first one
                        // took.
                        clock.restart();
                        // One view is enough: waiting for all of them would use up the whole time
                        // whenever one of them has nothing new to draw.
                        const auto anyMoved = [&] {
                            for (size_t i = 0; i < shown.size(); ++i)
                                if (shown[i].results->load() > before[i])
                                    return true;
                            return false;
                        };
                        while (!anyMoved() && clock.elapsed() < waitMs)
                            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                        // Lets the other views' results and paints through as well, for half a
                        // second at most.
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 500);
                    }
                    QCoreApplication::processEvents();
                    for (size_t i = 0; i < shown.size(); ++i) {
                        const ShownView& entry = shown[i];
                        const QImage picture = entry.pane->widget->grab().toImage();
                        // The index keeps the names apart when a type is given twice: 2 2 gives
                        // view-0-2.png and view-1-2.png.
                        const QString name = QDir(grabFolder).filePath(
                            QStringLiteral("view-%1-%2.png").arg(i).arg(entry.code));
                        // One failed picture sets the status, and the loop goes on to the
                        // remaining views.
                        if (!picture.save(name)) {
                            tell(QStringLiteral("cannot write %1").arg(name));
                            status = 1;
                        }
                        // The two remarks are independent: the first comes from the pixels, the
                        // second from the result count. A view that painted only its frame can
                        // read "drawn (no result)". Neither changes the exit status.
                        std::printf("%s %s%s\n", qPrintable(name), hasContent(picture) ? "drawn" : "blank",
                                    entry.results->load() == 0 ? " (no result)" : "");
                    }
                } else {
                    // Returns when the window is closed, and the views are stopped after that.
                    QApplication::exec();
                }
            }
            // Runs after both the grab and the interactive path, while the window, the panes and
            // the model all still exist.
            for (ShownView& entry : shown)
                stopView(entry.view, entry.pane);
        }
    }
    stopModel();
    return status;
}
