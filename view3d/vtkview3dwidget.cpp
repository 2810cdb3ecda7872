/*
 * Shows a VTK render window as a Qt widget and keeps it in step with one open file. Attaching
 * connects the file's tree nodes to three mark slots; a change raises a flag and asks for a
 * repaint, and paintGL then calls the virtual renderNow, where a subclass reads the flags and
 * rebuilds. The legend is an ordinary Qt widget drawn off screen into an image, whose pixels are
 * copied into the VTK data behind the legend actor. A new text or style therefore shows after the
 * next updateLegendImage.
 */
#include "view3d/vtkview3dwidget.h"

#include "view3d/legend.h"
#include "view3d/vtkview3dwidget_p.h"

#include "base/exception.h"
#include "base/logger.h"
#include "model/config/encoderaxisnode.h"
#include "model/config/encodersetupnode.h"
#include "model/config/partfeature.h"
#include "model/config/partnode.h"
#include "model/config/probelist.h"
#include "model/config/scanlistnode.h"
#include "model/document/confignode.h"
#include "model/document/filenode.h"
#include "model/document/filessection.h"
#include "param/displayunits.h"
#include "param/paramsys.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QGestureEvent>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QPixmap>

#include <vtkActor2D.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkImageMapper.h>
#include <vtkImageData.h>
#include <vtkSmartPointer.h>
#include <vtkTextActor.h>
#include <vtkTextProperty.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace hmi::view3d {

namespace {
// The legend image is 8-bit RGBA: a window of 255 about 127.5 shows it in its own colours.
constexpr double legendColourWindow = 255.0;
constexpr double legendColourLevel = 127.5;
constexpr char attachFailedText[] = "3D view: the file's configuration cannot be followed: ";
constexpr char partItemFailedText[] = "3D view: the part item cannot be followed: ";
constexpr char renderFailedText[] = "3D view: the render pass failed: ";
} // namespace

model::ConfigNode* configOfOpenFile(const QString& fileId)
{
    model::ConfigNode* config = model::FilesSection::openFile(fileId)->config();
    if (!config)
        throw Exception(QCoreApplication::translate("hmi::view3d::VtkView3DWidget", "%1 has no configuration").arg(fileId),
                        NotFoundError);
    return config;
}

// The index is the unit-system code: refreshLegend picks the inch row for 1 and the first row for
// other values.
const char* const VtkView3DWidget::unitTexts[2] = {QT_TRANSLATE_NOOP("hmi::view3d::View3DLegend", "Units: mm"),
                                                   QT_TRANSLATE_NOOP("hmi::view3d::View3DLegend", "Units: inch")};

// The title's distance from the window's left and top edges, in pixels.
constexpr int titleMargin = 6;

struct VtkView3DWidgetPrivate
{
    // Stored before the attach is known to succeed, so fileId() tests attached before it hands
    // this out.
    QString fileId;
    bool attached = false;
    bool legendStyleAlternate = false;
    bool sceneDirty = false;
    bool itemsDirty = false;
    bool legendDirty = false;
    bool busy = false;
    bool subclassFlag = false;
    bool pinchActive = false;
    std::unique_ptr<View3DLegend> legend = std::make_unique<View3DLegend>();
    // Null until the first updateLegendImage; placeLegend takes that as the sign that there is no
    // legend to place yet.
    std::unique_ptr<QImage> legendImage;
    vtkSmartPointer<vtkActor2D> legendActor;
    vtkSmartPointer<vtkImageMapper> legendMapper;
    // The legend image's pixels as VTK image data, rows bottom up.
    vtkSmartPointer<vtkImageData> legendSource;
    vtkSmartPointer<vtkTextActor> titleActor;
    QString titleText;
    // Set while the paint handler runs the render pass.
    bool inPaint = false;
};

VtkView3DWidget::VtkView3DWidget(QWidget* parent)
    : QVTKOpenGLNativeWidget(parent)
    , d(std::make_unique<VtkView3DWidgetPrivate>())
{
    setRenderWindow(vtkSmartPointer<vtkGenericOpenGLRenderWindow>::New());
    grabGesture(Qt::PinchGesture);
    d->legendSource = vtkSmartPointer<vtkImageData>::New();
    d->legendMapper = vtkSmartPointer<vtkImageMapper>::New();
    d->legendMapper->SetInputData(d->legendSource);
    d->legendMapper->SetColorWindow(legendColourWindow);
    d->legendMapper->SetColorLevel(legendColourLevel);
    d->legendActor = vtkSmartPointer<vtkActor2D>::New();
    d->legendActor->SetMapper(d->legendMapper);
    d->titleActor = vtkSmartPointer<vtkTextActor>::New();
    d->titleActor->GetTextProperty()->SetJustificationToLeft();
    // Left and top justification make the actor's position the top-left corner of the text, which
    // placeLegend counts on.
    d->titleActor->GetTextProperty()->SetVerticalJustificationToTop();
    d->titleActor->SetVisibility(false);
}

VtkView3DWidget::~VtkView3DWidget()
{
    disconnect(this, nullptr, nullptr, nullptr);
    // The source reads the image until it is released.
    d->titleActor = nullptr;
    d->legendActor = nullptr;
    d->legendMapper = nullptr;
    d->legendSource = nullptr;
}

// The flag attached is set last, after the connections are made. When the lookup throws, the error
// is logged, the widget stays unattached and a later call may try again, with the same or another
// id.
void VtkView3DWidget::attachToFile(const QString& fileId)
{
    if (d->attached)
        return;
    d->fileId = fileId;
    try {
        param::ParamSysLocker locker;
        model::ConfigNode* config = configOfOpenFile(fileId);
        // The part and the encoder axes shape the part objects; the encoder setup
        // places the probes; the lists make the probe assemblies.
        model::EncoderSetupNode* encoder = config->encoderSetup();
        model::PartNode* part = config->part();
        encoder->connectChanged(this, SLOT(markSceneDirty()));
        config->probes()->connectChanged(this, SLOT(markSceneDirty()));
        config->scans()->connectChanged(this, SLOT(markSceneDirty()));
        // The shape is the one leaf here that raises both flags; the others under the part raise
        // just the items flag.
        part->shape()->connectChanged(this, SLOT(markItemsDirty()));
        part->shape()->connectChanged(this, SLOT(markSceneDirty()));
        part->radius()->connectChanged(this, SLOT(markItemsDirty()));
        part->features()->connectChanged(this, SLOT(markItemsDirty()));
        part->thickness()->connectChanged(this, SLOT(markItemsDirty()));
        for (model::EncoderAxisNode* axis : {encoder->scanAxis(), encoder->indexAxis()}) {
            axis->start()->connectChanged(this, SLOT(markItemsDirty()));
            axis->length()->connectChanged(this, SLOT(markItemsDirty()));
        }
        param::unitSystemLeaf(config)->connectChanged(this, SLOT(markLegendDirty()));
    } catch (const Exception& e) {
        logError(QLatin1String(attachFailedText) + e.message());
        return;
    }
    d->attached = true;
}

bool VtkView3DWidget::isAttached() const
{
    return d->attached;
}

QString VtkView3DWidget::fileId() const
{
    return d->attached ? d->fileId : QString();
}

// Follows the item that is current at the time of the call and does not move on to a later one by
// itself. A file, configuration or item that is not there ends it quietly, while an exception is
// logged.
void VtkView3DWidget::connectPartItem()
{
    try {
        param::ParamSysLocker locker;
        auto* files = model::FilesSection::instance();
        auto* file = files ? dynamic_cast<model::FileNode*>(files->tryChild(d->fileId)) : nullptr;
        if (!file || !file->config())
            return;
        model::PartFeature* item = file->config()->part()->currentItem();
        if (!item)
            return;
        // A plain item has its kind only; a profile's every leaf shapes the part.
        if (item->classCode() == 0)
            item->kind.connectChanged(this, SLOT(markItemsDirty()));
        else
            item->connectSubtreeChanged(this, SLOT(markItemsDirty()));
    } catch (const Exception& e) {
        logError(QLatin1String(partItemFailedText) + e.message());
    }
}

View3DLegend* VtkView3DWidget::legend() const
{
    return d->legend.get();
}

vtkActor2D* VtkView3DWidget::legendActor() const
{
    return d->legendActor;
}

// An empty text hides the actor, and a size below 1 is raised to 1, so 0 or -3 gives 1 point.
// requestRender is virtual, so a subclass can decide how the new text reaches the screen.
void VtkView3DWidget::setTitleText(const QString& text, int pointSize)
{
    d->titleText = text;
    d->titleActor->SetInput(text.toUtf8().constData());
    d->titleActor->GetTextProperty()->SetFontSize(std::max(1, pointSize));
    d->titleActor->SetVisibility(!text.isEmpty());
    requestRender();
}

QString VtkView3DWidget::titleText() const
{
    return d->titleText;
}

// Asks for no repaint: the colour shows with the next frame that is drawn for another reason.
void VtkView3DWidget::setTitleColour(const QColor& colour)
{
    d->titleActor->GetTextProperty()->SetColor(colour.redF(), colour.greenF(), colour.blueF());
}

vtkActor2D* VtkView3DWidget::titleActor() const
{
    return d->titleActor;
}

const QImage* VtkView3DWidget::legendImage() const
{
    return d->legendImage.get();
}

bool VtkView3DWidget::legendStyleAlternate() const
{
    return d->legendStyleAlternate;
}

void VtkView3DWidget::setLegendStyleAlternate(bool alternate)
{
    d->legendStyleAlternate = alternate;
}

bool VtkView3DWidget::sceneDirty() const
{
    return d->sceneDirty;
}

bool VtkView3DWidget::itemsDirty() const
{
    return d->itemsDirty;
}

bool VtkView3DWidget::legendDirty() const
{
    return d->legendDirty;
}

void VtkView3DWidget::clearSceneDirty()
{
    d->sceneDirty = false;
}

void VtkView3DWidget::clearItemsDirty()
{
    d->itemsDirty = false;
}

bool VtkView3DWidget::isBusy() const
{
    return d->busy;
}

void VtkView3DWidget::setBusy()
{
    d->busy = true;
}

void VtkView3DWidget::clearBusy()
{
    d->busy = false;
}

bool VtkView3DWidget::subclassFlag() const
{
    return d->subclassFlag;
}

void VtkView3DWidget::setSubclassFlag()
{
    d->subclassFlag = true;
}

bool VtkView3DWidget::isPinchActive() const
{
    return d->pinchActive;
}

void VtkView3DWidget::zoomBy(double /*factor*/) {}

void VtkView3DWidget::panHorizontally(double /*amount*/, bool /*pan*/) {}

void VtkView3DWidget::panVertically(double /*amount*/, bool /*pan*/) {}

void VtkView3DWidget::showFile(const QString& fileId)
{
    attachToFile(fileId);
}

void VtkView3DWidget::updateLegend() {}

void VtkView3DWidget::rebuildScene() {}

void VtkView3DWidget::rebuildItems() {}

bool VtkView3DWidget::gestureEvent(QGestureEvent* event)
{
    if (auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture)))
        pinchTriggered(pinch);
    return true;
}

// Qt's scaleFactor is relative to the step before, so the zooms multiply: two steps of 1.1 come to
// 1.21. One event can carry both a new factor and the finished state; the finish is tested second,
// so the flags end lowered.
void VtkView3DWidget::pinchTriggered(QPinchGesture* gesture)
{
    if (gesture->changeFlags() & QPinchGesture::ScaleFactorChanged) {
        d->pinchActive = true;
        d->busy = true;
        zoomBy(gesture->property("scaleFactor").toReal());
        update();
    }
    if (gesture->state() == Qt::GestureFinished) {
        d->pinchActive = false;
        d->busy = false;
    }
}

// VTK counts display positions from the bottom-left corner upwards. In a window of 800 by 600 the
// title goes to (6, 594), and a legend of 120 by 80 gets its lower-left corner at (680, 520),
// which puts its top and right edges on the window's.
void VtkView3DWidget::placeLegend(int width, int height)
{
    d->titleActor->SetDisplayPosition(titleMargin, height - titleMargin);
    if (!d->legendImage)
        return;
    const QSize size = d->legend->size();
    d->legendActor->SetPosition(width - size.width(), height - size.height());
}

void VtkView3DWidget::updateLegendImage()
{
    d->legend->adjustSize();
    QPixmap pixmap(d->legend->size());
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setBackgroundMode(Qt::TransparentMode);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        d->legend->applyStyle(d->legendStyleAlternate);
        d->legend->render(&painter, QPoint(0, 0), QRegion(),
                          QWidget::RenderFlags(QWidget::DrawWindowBackground | QWidget::DrawChildren));
    }
    // This format stores red, green, blue and alpha in that byte order, matching the four unsigned
    // char components allocated below.
    auto image = std::make_unique<QImage>(pixmap.toImage().convertToFormat(QImage::Format_RGBA8888));
    // Copied, not shared: VTK's own Qt image source frees its buffer with the wrong
    // deallocator when it fills it again.
    const int width = image->width();
    const int height = image->height();
    d->legendSource->SetDimensions(width, height, 1);
    d->legendSource->AllocateScalars(VTK_UNSIGNED_CHAR, 4);
    auto* pixels = static_cast<unsigned char*>(d->legendSource->GetScalarPointer());
    // Qt keeps the top row first and VTK the bottom row, so the rows are copied in reverse. For an
    // image 3 wide and 2 high a row is 12 bytes: row 0 goes to offset 12 and row 1 to offset 0.
    // Four bytes a pixel leave no padding at the end of a scan line.
    for (int y = 0; y < height; ++y)
        std::memcpy(pixels + std::size_t(4 * width) * std::size_t(height - 1 - y), image->constScanLine(y),
                    std::size_t(4 * width));
    // The pixels were written through a raw pointer, which VTK cannot notice; without this the
    // mapper could go on showing the old legend.
    d->legendSource->Modified();
    // Frees the previous image, so a pointer taken from legendImage() earlier must not be kept
    // across this call.
    d->legendImage = std::move(image);
    d->legendDirty = false;
}

// Falls back to millimetres when the tree has no root or the preference cannot be read; the legend
// is rendered in either case.
void VtkView3DWidget::refreshLegend()
{
    const char* unitText = unitTexts[0];
    try {
        param::ParamSysLocker locker;
        if (locker.root() && param::unitSystemOf(locker.root()) == 1)
            unitText = unitTexts[1];
    } catch (const Exception& e) {
        logError(QLatin1String(attachFailedText) + e.message());
    }
    d->legend->addEntry(QLatin1String(unitText), QString());
    updateLegendImage();
}

// The mark slots do no rebuilding: Qt merges repaint requests, so a burst of changes can end in
// one render pass. attachToFile names them through SLOT(), which is matched at run time, so a
// renamed slot would still compile but no longer connect.
void VtkView3DWidget::markSceneDirty()
{
    d->sceneDirty = true;
    update();
}

void VtkView3DWidget::markItemsDirty()
{
    d->itemsDirty = true;
    update();
}

void VtkView3DWidget::markLegendDirty()
{
    d->legendDirty = true;
    update();
}

void VtkView3DWidget::update()
{
    QVTKOpenGLNativeWidget::update();
}

void VtkView3DWidget::renderNow()
{
    if (!d->inPaint) {
        renderWindow()->Render();
        return;
    }
    // VTK's adapter asks for a repaint after every frame rendered outside its own paint,
    // to show that frame; this paint shows it already, and asking again would paint
    // without end.
    const bool updatesDisabled = testAttribute(Qt::WA_UpdatesDisabled);
    // While the attribute is set, QWidget drops update() calls. It is set directly because
    // setUpdatesEnabled(true) would itself ask for a repaint; the earlier value is put back, so a
    // widget with its updates turned off stays so.
    setAttribute(Qt::WA_UpdatesDisabled, true);
    renderWindow()->Render();
    setAttribute(Qt::WA_UpdatesDisabled, updatesDisabled);
}

bool VtkView3DWidget::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Gesture:
        return gestureEvent(static_cast<QGestureEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Tested before the pinch, so the right button gets through even while one runs. Qt offers
        // an ignored mouse event to the parent widget.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            // The enclosing widget's menu, never VTK's dolly.
            event->ignore();
            return false;
        }
        // Touch input can also arrive as mouse events; during a pinch they end here and do not
        // reach VTK's interactor.
        if (d->pinchActive)
            return true;
        break;
    default:
        break;
    }
    return QVTKOpenGLNativeWidget::event(event);
}

void VtkView3DWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The image is a snapshot of the legend's texts, so new translations need a new drawing of
        // it.
        d->legend->retranslate();
        updateLegendImage();
        update();
    }
    QVTKOpenGLNativeWidget::changeEvent(event);
}

void VtkView3DWidget::mousePressEvent(QMouseEvent* event)
{
    // VTK has had the press through event(); it stops here.
    event->accept();
}

void VtkView3DWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void VtkView3DWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The moves turn the camera; passed on, the pane around would take them for a drag
    // of its item.
    event->accept();
}

void VtkView3DWidget::wheelEvent(QWheelEvent* event)
{
    event->accept();
}

void VtkView3DWidget::contextMenuEvent(QContextMenuEvent* event)
{
    event->ignore();
}

void VtkView3DWidget::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void VtkView3DWidget::paintGL()
{
    // Nothing may leave a paint handler: Qt aborts. A failed pass keeps the scene as
    // it was and still shows the last frame.
    d->inPaint = true;
    try {
        renderNow();
    } catch (const Exception& e) {
        logError(QLatin1String(renderFailedText) + e.message());
    } catch (const std::exception& e) {
        logError(QLatin1String(renderFailedText) + QString::fromLocal8Bit(e.what()));
    }
    // Reached after a caught exception too; a flag left set would make later direct calls of
    // renderNow suppress their repaint.
    d->inPaint = false;
    QVTKOpenGLNativeWidget::paintGL();
}

} // namespace hmi::view3d
