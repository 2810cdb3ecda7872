#pragma once
// The base of the 3D view widgets: a VTK render window inside the Qt widget tree, the
// legend overlay, the tie to one open file whose changes mark the view dirty, and the
// redraw flags. Setters and tree notifications only raise flags and ask for a repaint;
// the repaint runs the subclass's render pass (renderNow), which resolves the flags and
// renders. Pinch gestures zoom; the right button and the context menu are left to the
// enclosing widget.

#include <QString>

#include <QVTKOpenGLNativeWidget.h>

#include <memory>

class QGestureEvent;
class QPinchGesture;
class vtkActor2D;

class QColor;

namespace hmi::view3d {

class View3DLegend;
struct VtkView3DWidgetPrivate;

class VtkView3DWidget : public QVTKOpenGLNativeWidget
{
    Q_OBJECT

public:
    // The two unit rows refreshLegend adds, by the unit-system preference.
    static const char* const unitTexts[2];

    explicit VtkView3DWidget(QWidget* parent = nullptr);
    ~VtkView3DWidget() override;

    VtkView3DWidget(const VtkView3DWidget&) = delete;
    VtkView3DWidget& operator=(const VtkView3DWidget&) = delete;

    // Ties the widget to the open file once: later calls change nothing. A file the tree
    // does not hold is logged and leaves the widget unattached.
    void attachToFile(const QString& fileId);
    bool isAttached() const;
    // Empty while not attached.
    QString fileId() const;

    View3DLegend* legend() const;
    vtkActor2D* legendActor() const;
    // A line of text in the top-left corner (what the view shows, as a sheet or a report
    // names it), in points, in the foreground colour of setTitleColour; an empty text
    // hides it. The subclass puts the actor into its overlay renderer.
    void setTitleText(const QString& text, int pointSize);
    QString titleText() const;
    void setTitleColour(const QColor& colour);
    vtkActor2D* titleActor() const;
    // The last rendered legend image; null before the first.
    const QImage* legendImage() const;
    bool legendStyleAlternate() const;
    void setLegendStyleAlternate(bool alternate);

    bool sceneDirty() const;
    bool itemsDirty() const;
    bool legendDirty() const;
    void clearSceneDirty();
    void clearItemsDirty();
    bool isBusy() const;
    void setBusy();
    void clearBusy();
    bool subclassFlag() const;
    void setSubclassFlag();
    bool isPinchActive() const;

    virtual void zoomBy(double factor);
    virtual void panHorizontally(double amount, bool pan);
    virtual void panVertically(double amount, bool pan);
    virtual void requestRender() { update(); }
    virtual void showFile(const QString& fileId);
    // The subclass's redraw hooks; its render pass runs them for the raised flags.
    virtual void updateLegend();
    virtual void rebuildScene();
    virtual void rebuildItems();
    // Subscribes the widget to the leaves of the file's current part item.
    virtual void connectPartItem();
    virtual bool gestureEvent(QGestureEvent* event);
    virtual void pinchTriggered(QPinchGesture* gesture);

    // Puts the title in the top-left corner and the legend flush in the top-right corner
    // of a window of that size; no legend before the first legend image.
    void placeLegend(int width, int height);
    // Renders the legend into a new image and shows it; clears the legend flag.
    void updateLegendImage();
    // Adds the unit row, then renders the legend.
    void refreshLegend();

    using QVTKOpenGLNativeWidget::update;

public slots:
    void markSceneDirty();
    void markItemsDirty();
    void markLegendDirty();
    // A repaint request; the repaint runs the render pass.
    virtual void update();
    // The render pass. The base renders the window; subclasses resolve their flags
    // first and end with this.
    virtual void renderNow();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Keys go on to the enclosing layout item, whose arrow keys move the camera.
    void keyPressEvent(QKeyEvent* event) override;
    // Runs the render pass (caught: nothing may leave a paint), then the base renders
    // the window and composes the frame.
    void paintGL() override;

private:
    std::unique_ptr<VtkView3DWidgetPrivate> d;
};

} // namespace hmi::view3d
