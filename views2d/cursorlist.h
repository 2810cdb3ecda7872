#pragma once
// A view's cursors (at most 21). The cursor kinds are not built yet: every factory answers
// a null id, the list stays empty and no pointer or key input is taken. The cursor base
// completes it.

#include "model/state/style.h"

#include <QObject>
#include <QString>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWidget;

namespace hmi::views2d {

class ViewBase;

class CursorList : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxCursors = 21;

    CursorList(ViewBase* view, bool cursorStyleFlag, const hmi::model::StyleHandle& horizontal,
               const hmi::model::StyleHandle& vertical);
    ~CursorList() override;

    void clear();
    int count() const { return 0; }

    QString addCartesianCursor(int number);
    QString addPointCursor(int number);
    QString addFrameExtractorCursor(int number);
    QString addDefaultPointCursor(int number);
    QString addRectBoxCursor(int number, bool annotation);
    QString addGateCursor(int number);
    QString addDefaultCursor(int number);
    QString addAngularCursor(int number);
    QString addFreehandCursor(int number);

    QString currentCursorId() const { return QString(); }
    void deleteCursor(const QString& id);
    void deleteSelected();
    void selectNext();
    void selectPrevious();
    void setStylePair(const hmi::model::StylePair& styles);
    void updateCursors();
    void resetKeyStep();
    void drawCursors(QPainter* painter);

    bool mousePressed(QWidget* host, QMouseEvent* event);
    bool mouseMoved(QWidget* host, QMouseEvent* event);
    bool mouseReleased(QWidget* host, QMouseEvent* event);
    bool mouseDoubleClicked(QWidget* host, QMouseEvent* event);
    void pointerLeft();
    bool keyStep(int step, int orientation);
    bool plusMinusStep(bool plus);
    void toggleCurrent();

    // Names the view framework of the older Parts uses.
    QString addBoxCursor(int number, bool annotation) { return addRectBoxCursor(number, annotation); }
    int cursorCount() const { return count(); }

    ViewBase* view() const { return m_view; }
    // The view's axis styles and mirror flags of the last style pair.
    const hmi::model::StyleHandle& horizontalStyle() const { return m_horizontal; }
    const hmi::model::StyleHandle& verticalStyle() const { return m_vertical; }
    bool mirrorsX() const { return m_mirrorX; }
    bool mirrorsY() const { return m_mirrorY; }
    bool cursorStyleFlag() const { return m_cursorStyleFlag; }

signals:
    void cursorsChanged();
    void currentCursorChanged();

private:
    ViewBase* m_view;
    bool m_cursorStyleFlag;
    hmi::model::StyleHandle m_horizontal;
    hmi::model::StyleHandle m_vertical;
    double m_stepScale = 1.0;
    bool m_mirrorX = false;
    bool m_mirrorY = false;
};

} // namespace hmi::views2d
