#pragma once
// The whole program in the test's own process, started as bin/vorlan starts it, and the
// steps a user takes in it. A test class derives from WholeProgramTest and ends its file
// with VORLAN_WHOLE_PROGRAM_MAIN(TestClass):
//
//     VorlanMainWindow* window = openRecording(path);        // File > Open, as a user does
//     dropLayout(window, "Acquisition Layout");               // dragged from the views tree
//     const QList<ViewFrame> frames = waitForViews(window);   // the sheet's 2D views, drawn
//     QTest::keyClick(frames.first().view->viewWidget(), Qt::Key_Right);
//     const QImage picture = settledPicture(frames.first());
//
// The program gets a home and a runtime folder of its own, made before the application
// object exists, so that it never reads the user's settings and never hands its file to
// another running copy. Message boxes are answered and kept (boxes()); file dialogs are
// answered by the test (answerFileDialogs). The windows close without questions at the end.

#include "app/analysisbar.h"
#include "app/layoutcontainerviewdata2d.h"
#include "app/maintabwidget.h"
#include "app/mainwindowcontainer.h"
#include "app/savefilesdialog.h"
#include "app/sheet.h"
#include "app/startup.h"
#include "app/vlchildsheet.h"
#include "app/viewsandextractionstreeview.h"
#include "app/vorlanmainwindow.h"
#include "base/appmessagebox.h"
#include "base/messagebox.h"
#include "layout/viewlayoutitem.h"
#include "model/document/valuerecord.h"
#include "tools/sampledata/platemodel.h"
#include "model/state/cursormeasurements.h"
#include "model/state/cursornode.h"
#include "model/document/filenode.h"
#include "param/paramsys.h"
#include "ui/actionregistry.h"
#include "ui/filedialogs.h"
#include "views2d/cursors/angularcursor.h"
#include "views2d/cursors/gatelabel.h"
#include "views2d/cursors/cursorbase.h"
#include "views2d/cursors/cursorlist.h"
#include "views2d/cursors/positionlabel.h"
#include "views2d/scalebar.h"
#include "views2d/viewbase.h"
#include "views2d/viewwidget.h"
#include "widgets/configtreeitem.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHash>
#include <QGradientStops>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace wholeprogram {

using hmi::app::LayoutContainerViewData2D;
using hmi::app::VorlanMainWindow;
using hmi::views2d::ViewBase;

// How long a step may take to show its result under the sanitizers.
constexpr int stepTimeoutMs = 60000;
// The size the windows are given.
inline const QSize windowSize(1600, 1000);

// The most common colour of a part of a picture (Format_RGB32) and how many of its pixels
// have it: a view's background, or the noise a row of an image crosses.
struct CommonColour
{
    QRgb colour = 0;
    int count = 0;
};
inline CommonColour commonColour(const QImage& image, const QRect& part)
{
    QHash<QRgb, int> counts;
    const QRect inside = part & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    CommonColour common;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > common.count)
            common = CommonColour{it.key(), it.value()};
    return common;
}

// The share of the picture's pixels that have its most common colour.
inline double largestColourShare(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    return image.isNull() ? 1.0 : double(commonColour(image, image.rect()).count) / (image.width() * image.height());
}

// The share of the picture's columns that hold a pixel of another colour than its most
// common one.
inline double traceColumnShare(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb background = commonColour(image, image.rect()).colour;
    int marked = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background) {
                ++marked;
                break;
            }
    return image.width() > 0 ? double(marked) / image.width() : 0.0;
}

// The share of the picture's pixels that carry a colour, not a grey.
inline double colouredShare(const QImage& picture)
{
    qint64 coloured = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::max({std::abs(c.red() - c.green()), std::abs(c.green() - c.blue()), std::abs(c.red() - c.blue())}) > 12)
                ++coloured;
        }
    return picture.isNull() ? 0.0 : double(coloured) / (double(picture.width()) * picture.height());
}

// One 2D view of a sheet with the frame around it.
struct ViewFrame
{
    QPointer<LayoutContainerViewData2D> frame;
    ViewBase* view = nullptr;
    QWidget* widget = nullptr;
    int typeCode = -1;
};

// The first of the view's rulers named that is shown and reads a span.
inline hmi::views2d::ScaleBar* shownRuler(const ViewFrame& frame,
                                          std::initializer_list<hmi::layout::ViewLayoutItem::Ruler> rulers)
{
    for (const auto which : rulers) {
        hmi::views2d::ScaleBar* ruler = frame.frame->viewItem()->ruler(which);
        const hmi::model::ValueRecordPtr record = ruler && ruler->isVisible() ? ruler->valueRecord() : nullptr;
        if (record && !record->isEmpty())
            return ruler;
    }
    return nullptr;
}

// The values a view's ruler gives the picture's two ends: the first of the rulers named
// that is shown and reads a span, from the picture's top or left end to the other.
inline std::optional<QPair<double, double>> rulerSpan(const ViewFrame& frame,
                                                      std::initializer_list<hmi::layout::ViewLayoutItem::Ruler> rulers)
{
    if (hmi::views2d::ScaleBar* ruler = shownRuler(frame, rulers))
        return qMakePair(ruler->valueRecord()->valueAt(0.0), ruler->valueRecord()->valueAt(1.0));
    return std::nullopt;
}

#ifdef VORLAN_SAMPLE_DATA_DIR
// A recording of the sample fixture: its data file (vldata), unit data (kdu) or
// configuration (vlcfg). The whole-program tests are given the fixture's folder.
inline QString runFile(const QString& run, const char* suffix)
{
    return QStringLiteral(VORLAN_SAMPLE_DATA_DIR "/%1/plate-sdh.%2").arg(run, QLatin1String(suffix));
}

// A copy of the run's recording, its configuration and its unit data in the folder, for a
// test that saves what it opens (the fixture's files serve every test): the copy's data
// file, or an empty path when a file could not be copied.
inline QString copyOfRun(const QString& run, const QString& folder)
{
    for (const char* suffix : {"vldata", "vlcfg", "kdu"})
        if (!QFile::copy(runFile(run, suffix), QDir(folder).filePath(QStringLiteral("plate-sdh.%1").arg(QLatin1String(suffix)))))
            return QString();
    return QDir(folder).filePath(QStringLiteral("plate-sdh.vldata"));
}
#endif

// The frame and law the cursor a view follows stands on, as its point publishes them.
struct Standing
{
    int frame = -1;
    int law = -1;
};

inline Standing standingOf(const ViewFrame& frame)
{
    hmi::param::ParamSysLocker locker;
    hmi::model::CursorNode* cursor = frame.view->boundCursorNode();
    hmi::model::CursorMeasurements* point = cursor ? cursor->point(0) : nullptr;
    return point ? Standing{point->yIndex->value(), point->pathIndex->value()} : Standing{};
}

// The rows of the tests on the phased-array samples: the run, its scan type and the views
// its sheet shows.
inline void phasedArrayRuns()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("scanType");
    QTest::addColumn<int>("views");
    QTest::newRow("sectorial") << QStringLiteral("sectorial") << int(sampledata::ScanType::Sectorial) << 4;
    QTest::newRow("linear") << QStringLiteral("linear") << int(sampledata::ScanType::Linear) << 3;
}

// The analysis bar under a view that steps the point's leaf of that name, and the label
// it shows it by.
inline hmi::app::AnalysisBar* barOf(const ViewFrame& frame, const QString& leaf, const QString& label)
{
    for (auto* bar : frame.frame->findChildren<hmi::app::AnalysisBar*>()) {
        hmi::param::ParamSysLocker locker;
        hmi::param::Param* bound = bar->boundParam();
        if (bound && bound->objectName() == leaf) {
            if (!bar->spinBox()->prefix().startsWith(label))
                qWarning("the bar of %s reads \"%s\"", qPrintable(leaf), qPrintable(bar->spinBox()->prefix()));
            return bar->spinBox()->prefix().startsWith(label) ? bar : nullptr;
        }
    }
    return nullptr;
}

// Types a value into the bar's spin box as a user does: select all, the digits, Return.
inline void typeInto(hmi::app::AnalysisBar* bar, int value)
{
    QDoubleSpinBox* box = bar->spinBox();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// The "Scan position" bar of the first of the views that shows one.
inline hmi::app::AnalysisBar* frameBarOf(const QList<ViewFrame>& frames)
{
    for (const ViewFrame& frame : frames)
        if (hmi::app::AnalysisBar* bar = barOf(frame, QStringLiteral("yIndex"), QStringLiteral("Scan position - ")))
            return bar;
    return nullptr;
}

// Drags with the left button from one pixel of the widget to another, as a user does. QTest's
// move of a widget only sets the pointer's position: the moves with the button held are
// sent as the window system sends them.
inline void drag(QWidget* widget, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint p = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, p, widget->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &move);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
    QTest::qWait(100);
}

// A pixel of the view that no cursor takes, searched from its bottom right corner.
inline std::optional<QPoint> pixelOffCursors(const ViewFrame& frame)
{
    for (int y = frame.widget->height() - 4; y >= 0; y -= 3)
        for (int x = frame.widget->width() - 4; x >= 0; x -= 3)
            if (frame.view->cursors().cursorIdAt(QPoint(x, y)).isEmpty())
                return QPoint(x, y);
    return std::nullopt;
}

// Opens the menu a right click off every cursor of the view shows (the view's own menu, not
// a cursor's), hands it to choose, closes it and then triggers the entry chosen, as a user
// picks one. False when no pixel lies off the cursors or choose took no entry.
inline bool pickFromViewMenu(const ViewFrame& frame, const std::function<QAction*(QMenu*)>& choose)
{
    const std::optional<QPoint> off = pixelOffCursors(frame);
    if (!off)
        return false;
    const QPoint at = *off;
    QAction* picked = nullptr;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        picked = choose(menu);
        menu->close();
    });
    const QPoint global = frame.widget->mapToGlobal(at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, frame.frame->mapFromGlobal(global), global);
    QApplication::sendEvent(frame.frame, &event);
    if (picked)
        picked->trigger();
    QCoreApplication::processEvents();
    return picked != nullptr;
}

// The first enabled entry of the menu or of its submenus, depth first, that matches; the
// filter is also given the text of the submenu the entry lies in.
inline QAction* menuEntry(QMenu* menu, const std::function<bool(QAction*, const QString& submenu)>& matches,
                          const QString& submenu = QString())
{
    for (QAction* entry : menu->actions()) {
        if (entry->isEnabled() && matches(entry, submenu))
            return entry;
        if (entry->menu())
            if (QAction* found = menuEntry(entry->menu(), matches, entry->text()))
                return found;
    }
    return nullptr;
}

// A view's colour scale as drawn, read back: where a colour lies on it, from its low end
// (0) to its high end (1), the nearest colour of its middle column; -1 for a colour near
// none of the scale's (labels, lines).
class PaletteScale
{
public:
    explicit PaletteScale(const QImage& scale)
    {
        // The range's handles, centred on the scale's ends while the range is whole, cover
        // the strip's ends with the handle colour over the palette's: no colour of the palette.
        constexpr int frameWidth = hmi::views2d::ScaleBar::handleWidth / 2 + 1;
        const QImage image = scale.convertToFormat(QImage::Format_RGB32);
        const bool upright = image.height() >= image.width();
        const int length = (upright ? image.height() : image.width()) - 2 * frameWidth;
        for (int i = 0; i < length; ++i)
            m_ramp.push_back(upright ? image.pixel(image.width() / 2, frameWidth + length - 1 - i)
                                     : image.pixel(frameWidth + i, image.height() / 2));
    }
    // The palette itself, from its gradient's stops (0 its low end): where the colours of a
    // picture lie on it, whatever part of the value range the scale's handles give it.
    explicit PaletteScale(const QGradientStops& stops)
    {
        // The gradient between its stops, each channel straight from stop to stop, the end
        // stops' colours beyond them.
        constexpr int length = 4096;
        if (!stops.isEmpty()) {
            m_low = stops.first().first;
            m_high = stops.last().first;
        }
        for (int i = 0; i < length && !stops.isEmpty(); ++i) {
            const double t = double(i) / (length - 1);
            int next = 0;
            while (next < stops.size() && stops[next].first < t)
                ++next;
            if (next == 0 || next == stops.size()) {
                m_ramp.push_back(stops[next == 0 ? 0 : stops.size() - 1].second.rgb());
                continue;
            }
            const QGradientStop& low = stops[next - 1];
            const QGradientStop& high = stops[next];
            const double share = high.first > low.first ? (t - low.first) / (high.first - low.first) : 0.0;
            const auto channel = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
            m_ramp.push_back(qRgb(channel(low.second.red(), high.second.red()), channel(low.second.green(), high.second.green()),
                                  channel(low.second.blue(), high.second.blue())));
        }
    }
    // The views' palettes run over the signed samples, zero in their middle: a colour's
    // magnitude is its distance from the middle stop over the distance of the end stops
    // (0 the middle, 1 the ends and beyond); -1 for a colour of no palette.
    double magnitude(QRgb pixel)
    {
        const double share = fraction(pixel);
        if (share < 0.0 || !(m_high > m_low))
            return -1.0;
        const double middle = 0.5 * (m_low + m_high);
        return std::min(1.0, std::abs(share - middle) / (0.5 * (m_high - m_low)));
    }
    // Too short a strip reads no colour.
    bool isValid() const { return m_ramp.size() >= 8; }
    double fraction(QRgb pixel)
    {
        if (!isValid())
            return -1.0;
        auto found = m_known.constFind(pixel);
        if (found != m_known.constEnd())
            return *found;
        int best = -1;
        int bestDistance = 3 * 24 * 24;
        for (int i = 0; i < int(m_ramp.size()); ++i) {
            const QRgb entry = m_ramp[size_t(i)];
            const int dr = qRed(pixel) - qRed(entry);
            const int dg = qGreen(pixel) - qGreen(entry);
            const int db = qBlue(pixel) - qBlue(entry);
            const int distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        const double share = best < 0 ? -1.0 : double(best) / double(m_ramp.size() - 1);
        m_known.insert(pixel, share);
        return share;
    }

private:
    std::vector<QRgb> m_ramp;
    QHash<QRgb, double> m_known;
    // The gradient's end stops; a strip read from a picture has none.
    double m_low = 0.0;
    double m_high = 0.0;
};

// What the file's measurement pool holds under the cursor's name: each value's name after
// the cursor's name and its value as the pool gives it.
inline std::map<QString, QVariant> publishedOf(hmi::views2d::CursorBase* cursorShown)
{
    std::map<QString, QVariant> values;
    hmi::param::ParamSysLocker locker;
    hmi::model::CursorNode* cursor = cursorShown->node();
    hmi::model::FileNode* file = cursor ? hmi::model::findOwningFile(cursor) : nullptr;
    if (!file || !cursor)
        return values;
    const QString name = cursor->primaryTextLeaf.value();
    hmi::param::Param* pool = file->measurementPool();
    for (int i = 0; i < pool->childCount(); ++i) {
        hmi::param::Param* value = pool->childAt(i);
        if (value && value->objectName().startsWith(name + QLatin1Char('_')))
            values[value->objectName().mid(name.size())] = value->toVariant();
    }
    return values;
}

// No published value is without a number: the text values hold none that reads "nan" or
// "inf" either.
inline void verifyFinite(const std::map<QString, QVariant>& values, const char* what)
{
    for (const auto& [suffix, value] : values) {
        const bool number = value.userType() == QMetaType::Double;
        const QString text = value.toString().toLower();
        QVERIFY2(number ? std::isfinite(value.toDouble()) : !text.contains(QLatin1String("nan")) && !text.contains(QLatin1String("inf")),
                 qPrintable(QStringLiteral("%1 publishes %2 = %3").arg(QLatin1String(what), suffix, value.toString())));
    }
}

// The texts the cursor's position labels draw now.
inline QStringList labelsOf(hmi::views2d::CursorBase* cursor)
{
    QStringList texts;
    for (int slot = 0; slot < 3; ++slot) {
        QString text;
        int x = 0;
        int y = 0;
        hmi::views2d::PositionLabel* label = cursor->positionLabel(slot);
        // A gate's label composes the text it draws by its own rule.
        if (auto* gate = dynamic_cast<hmi::views2d::GateLabel*>(label); gate ? gate->compose(text) : label && label->compute(text, x, y))
            texts << text;
        // The angular cursor keeps labels of its own.
        auto* angular = qobject_cast<hmi::views2d::AngularCursor*>(cursor);
        if (hmi::views2d::PositionLabel* own = angular ? angular->label(slot) : nullptr; own && own->compute(text, x, y))
            texts << text;
    }
    return texts;
}

// The texts the position labels of the view's cursors draw now.
inline QStringList cursorLabelsOf(ViewBase* view)
{
    QStringList texts;
    hmi::views2d::CursorList& list = view->cursors();
    for (int i = 0; i < list.count(); ++i)
        texts << labelsOf(list.at(i));
    return texts;
}

class WholeProgramTest : public QObject
{
    Q_OBJECT
public:
    // The texts of the message boxes shown so far, questions among them ("? " before those).
    QStringList boxes() const { return m_boxes; }
    void forgetBoxes() { m_boxes.clear(); }
    // The answer every question gets.
    void setAnswer(int answer) { m_answer = answer; }

    // File dialogs get these answers in turn, then an empty one (cancelled).
    void answerFileDialogs(const QStringList& answers)
    {
        auto queue = std::make_shared<QStringList>(answers);
        hmi::ui::setFileDialogProvider([queue](const hmi::ui::FileQuestion&) {
            return queue->isEmpty() ? QString() : queue->takeFirst();
        });
    }

    static QList<VorlanMainWindow*> mainWindows()
    {
        QList<VorlanMainWindow*> windows;
        for (QMainWindow* window : hmi::app::VorlanMainWindowContainer::instance()->mainWindows())
            if (auto* main = qobject_cast<VorlanMainWindow*>(window))
                windows << main;
        return windows;
    }

    // The window's command of that name, as the menus and toolbars hold it.
    static QAction* command(VorlanMainWindow* window, const char* name)
    {
        return hmi::ui::actionInWindow(QLatin1String(name), window);
    }

    // Opens the file with the first window's File > Open: the window that shows it then
    // (the first one, or the new one the program makes when the first shows a file).
    // Null when no window shows it.
    VorlanMainWindow* openRecording(const QString& path)
    {
        QList<VorlanMainWindow*> windows = mainWindows();
        if (windows.isEmpty()) {
            hmi::app::VorlanMainWindowContainer::instance()->createMainWindow(QString());
            windows = mainWindows();
        }
        if (windows.isEmpty())
            return nullptr;
        QSet<VorlanMainWindow*> showing;
        for (VorlanMainWindow* window : windows)
            if (!window->currentFileId().isEmpty())
                showing << window;
        answerFileDialogs({path});
        QAction* open = command(windows.first(), "file_openFile");
        if (!open)
            return nullptr;
        open->trigger();
        QCoreApplication::processEvents();
        for (VorlanMainWindow* window : mainWindows()) {
            if (!window->currentFileId().isEmpty() && !showing.contains(window)) {
                // A desktop's size, so that each view of a sheet is large enough to read.
                window->resize(windowSize);
                QCoreApplication::processEvents();
                return window;
            }
        }
        return nullptr;
    }

    // Saves the session with the window's command, its question which files to save
    // answered with Save as the list offers them; false when no session file came of it.
    bool saveSession(VorlanMainWindow* window, const QString& session)
    {
        answerFileDialogs({session});
        QAction* save = command(window, "file_saveSession");
        if (!save)
            return false;
        QTimer answering;
        answering.setInterval(50);
        connect(&answering, &QTimer::timeout, this, [] {
            if (auto* files = qobject_cast<hmi::app::SaveFilesDialog*>(QApplication::activeModalWidget()))
                if (files->isVisible())
                    files->saveClicked();
        });
        answering.start();
        save->trigger();
        QDeadlineTimer saving(stepTimeoutMs);
        while (!QFile::exists(session) && !saving.hasExpired())
            QTest::qWait(50);
        answering.stop();
        if (!QFile::exists(session))
            qWarning().noquote() << "the session was not saved:" << boxes().join(QLatin1Char('\n'));
        return QFile::exists(session);
    }

    // Saves the session (saveSession), closes the windows and opens the session again:
    // the window that shows its sheet once it has count views, or null.
    VorlanMainWindow* roundTripSession(VorlanMainWindow* window, const QString& session, int count)
    {
        if (!saveSession(window, session))
            return nullptr;
        closeAllWindows();
        hmi::app::VorlanMainWindowContainer::instance()->createMainWindow(QString());
        if (mainWindows().isEmpty())
            return nullptr;
        mainWindows().first()->resize(windowSize);
        answerFileDialogs({session});
        QAction* load = command(mainWindows().first(), "file_loadSession");
        if (!load)
            return nullptr;
        load->trigger();
        QCoreApplication::processEvents();
        const auto showing = [count] {
            for (VorlanMainWindow* w : mainWindows())
                if (viewFrames(w).size() >= count)
                    return w;
            return static_cast<VorlanMainWindow*>(nullptr);
        };
        QDeadlineTimer loading(stepTimeoutMs);
        while (!showing() && !loading.hasExpired()) {
            if (!boxes().filter(QStringLiteral("Error loading session")).isEmpty())
                break;
            QTest::qWait(50);
        }
        if (!showing())
            qWarning().noquote() << "the session did not come back:" << boxes().join(QLatin1Char('\n'));
        return showing();
    }

    // Makes a cursor with the window's command of that name on the view's pane, made
    // current with a click in its corner, as a user does; false when the command is not
    // there or not enabled.
    static bool addByCommand(VorlanMainWindow* window, const ViewFrame& frame, const char* name)
    {
        QTest::mouseClick(frame.widget, Qt::LeftButton, Qt::NoModifier, QPoint(frame.widget->width() - 4, 4));
        QCoreApplication::processEvents();
        QAction* add = command(window, name);
        if (!add || !add->isEnabled())
            return false;
        add->trigger();
        QTest::qWait(200);
        settledPicture(frame);
        return true;
    }

    // Closes every window without questions, as the end of a run does.
    static void closeAllWindows()
    {
        for (VorlanMainWindow* window : mainWindows()) {
            window->closeFile();
            hmi::app::VorlanMainWindowContainer::instance()->closeMainWindow(window, true);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The views tree of the window's file.
    static hmi::app::ViewsAndExtractionsTreeView* viewsTree(VorlanMainWindow* window)
    {
        const auto trees = window->findChildren<hmi::app::ViewsAndExtractionsTreeView*>();
        for (auto* tree : trees)
            if (tree->isVisibleTo(window))
                return tree;
        return trees.isEmpty() ? nullptr : trees.first();
    }

    // The first entry of the views tree with that label.
    static QTreeWidgetItem* treeEntry(QTreeWidget* tree, const QString& label)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(hmi::widgets::LabelColumn) == label)
                return *it;
        return nullptr;
    }

    // The leaf panes of the current sheet, in the order they are laid out.
    static QList<hmi::app::VLChildSheet*> panes(VorlanMainWindow* window)
    {
        QList<hmi::app::VLChildSheet*> leaves;
        hmi::app::Sheet* sheet = window->tabWidget()->currentSheet();
        if (!sheet)
            return leaves;
        for (auto* pane : sheet->findChildren<hmi::app::VLChildSheet*>())
            if (pane->isLeaf())
                leaves << pane;
        return leaves;
    }

    // Drags the views tree's entry of that label onto a pane of the current sheet (the
    // first one unless given) and drops it there: the payload the tree makes for the drag,
    // the pane's own drag-enter and drop handling. False when the pane refused it.
    bool dropFromTree(VorlanMainWindow* window, const QString& label, hmi::app::VLChildSheet* pane = nullptr)
    {
        auto* tree = viewsTree(window);
        QTreeWidgetItem* entry = tree ? treeEntry(tree, label) : nullptr;
        if (!entry) {
            qWarning("the views tree has no entry \"%s\"", qPrintable(label));
            return false;
        }
        if (!pane) {
            const auto leaves = panes(window);
            if (leaves.isEmpty())
                return false;
            pane = leaves.first();
        }
        std::unique_ptr<QMimeData> payload(tree->mimeData({entry}));
        if (!payload)
            return false;
        const QPoint middle = pane->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pane, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(middle, Qt::CopyAction, payload.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pane, &drop);
        QCoreApplication::processEvents();
        return drop.isAccepted();
    }

    // The 2D views of the window's current sheet.
    static QList<ViewFrame> viewFrames(VorlanMainWindow* window) { return viewFramesOf(window->tabWidget()->currentSheet()); }
    // The 2D views of a sheet.
    static QList<ViewFrame> viewFramesOf(hmi::app::Sheet* sheet)
    {
        QList<ViewFrame> frames;
        if (!sheet)
            return frames;
        for (auto* frame : sheet->findChildren<LayoutContainerViewData2D*>()) {
            ViewBase* view = frame->view();
            if (!view)
                continue;
            frames << ViewFrame{frame, view, view->viewWidget(), view->typeCode()};
        }
        return frames;
    }

    // The frames of the current sheet once count views are there and each has drawn a
    // picture that stays the same over a moment.
    QList<ViewFrame> waitForViews(VorlanMainWindow* window, int count)
    {
        QDeadlineTimer deadline(stepTimeoutMs);
        QList<ViewFrame> frames;
        do {
            QTest::qWait(50);
            frames = viewFrames(window);
        } while (frames.size() < count && !deadline.hasExpired());
        for (const ViewFrame& frame : frames)
            settledPicture(frame);
        return frames;
    }

    // The view's picture once two grabs a moment apart agree, as the user sees it.
    static QImage settledPicture(const ViewFrame& frame, int timeoutMs = stepTimeoutMs)
    {
        if (!frame.widget)
            return QImage();
        QDeadlineTimer deadline(timeoutMs);
        QImage last = frame.widget->grab().toImage();
        while (!deadline.hasExpired()) {
            QTest::qWait(150);
            const QImage now = frame.widget->grab().toImage();
            if (now == last)
                return now;
            last = now;
        }
        return last;
    }

    // Saves a picture where the test's output keeps it (test-output/<test>/), for a look.
    static void keepPicture(const QImage& picture, const QString& name)
    {
        const QString folder = qEnvironmentVariable("VORLAN_WHOLE_PROGRAM_ARTEFACTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

protected slots:
    void initTestCase()
    {
        hmi::setMessageBoxPresenter([this](hmi::AppMessageBox& box) {
            if (box.icon() == QMessageBox::Question) {
                m_boxes << QStringLiteral("? ") + box.text();
                return m_answer;
            }
            m_boxes << box.text();
            return int(QMessageBox::Ok);
        });
        answerFileDialogs({});
    }
    void cleanupTestCase()
    {
        closeAllWindows();
        hmi::ui::setFileDialogProvider({});
    }

private:
    QStringList m_boxes;
    int m_answer = QMessageBox::Ok;
};

// A home and runtime folder of the process's own, in the environment before the program
// reads it; removed at the end unless VORLAN_KEEP_WHOLE_PROGRAM is set.
class ProgramHome
{
public:
    ProgramHome()
    {
        m_top.setAutoRemove(!qEnvironmentVariableIsSet("VORLAN_KEEP_WHOLE_PROGRAM"));
        QDir top(m_top.path());
        top.mkpath(QStringLiteral("home/Documents/My Vorlan Files"));
        top.mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(top.filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
            qunsetenv(name);
        qputenv("HOME", top.filePath(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", top.filePath(QStringLiteral("runtime")).toLocal8Bit());
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    bool isValid() const { return m_top.isValid(); }

private:
    QTemporaryDir m_top;
};

// The program's start-up around the test's run, its shut-down after it.
template <class Test>
int runProgramTest(int argc, char** argv)
{
    ProgramHome home;
    if (!home.isValid())
        return 2;
    hmi::app::prepareProgram();
    QApplication application(argc, argv);
    int status = 0;
    {
        const hmi::app::ProgramLife program({QCoreApplication::applicationFilePath()});
        if (program.handedOver())
            return 3;
        Test test;
        status = QTest::qExec(&test, argc, argv);
        WholeProgramTest::closeAllWindows();
    }
    return status;
}

} // namespace wholeprogram

#define VORLAN_WHOLE_PROGRAM_MAIN(TestClass) \
    int main(int argc, char** argv) { return wholeprogram::runProgramTest<TestClass>(argc, argv); }
