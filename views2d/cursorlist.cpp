/*
 * Keeps the display settings a view hands to its cursors: a horizontal and a vertical style, two
 * mirror flags, a cursor style flag and a key step scale. The constructor takes the styles and the
 * style flag, setStylePair later replaces the styles together with the mirror flags, and the
 * header's getters read them back. The cursor operations hold no state: factories answer a null id
 * and input handlers answer false.
 */
#include "views2d/cursorlist.h"

#include "views2d/paintercontext.h"
#include "views2d/positionlinepainter.h"
#include "views2d/viewimage.h"

#include <QPainter>

namespace hmi::views2d {

void PositionLinePainter::drawPositionLines(PainterContext* context, ViewImage* image, int mode) const
{
    Q_UNUSED(context)
    Q_UNUSED(image)
    Q_UNUSED(mode)
}

// Only the styles and the style flag arrive here; mirrorsX and mirrorsY answer false until the
// first setStylePair.
CursorList::CursorList(ViewBase* view, bool cursorStyleFlag, const hmi::model::StyleHandle& horizontal,
                       const hmi::model::StyleHandle& vertical)
    : m_view(view)
    , m_cursorStyleFlag(cursorStyleFlag)
    , m_horizontal(horizontal)
    , m_vertical(vertical)
{
}

CursorList::~CursorList() = default;

void CursorList::clear() {}

QString CursorList::addCartesianCursor(int) { return QString(); }
QString CursorList::addPointCursor(int) { return QString(); }
QString CursorList::addFrameExtractorCursor(int) { return QString(); }
QString CursorList::addDefaultPointCursor(int) { return QString(); }
QString CursorList::addRectBoxCursor(int, bool) { return QString(); }
QString CursorList::addGateCursor(int) { return QString(); }
QString CursorList::addDefaultCursor(int) { return QString(); }
QString CursorList::addAngularCursor(int) { return QString(); }
QString CursorList::addFreehandCursor(int) { return QString(); }

void CursorList::deleteCursor(const QString&) {}
void CursorList::deleteSelected() {}
void CursorList::selectNext() {}
void CursorList::selectPrevious() {}

// Styles and mirror flags change together, so the getters do not mix two pairs. No signal is
// emitted, and m_cursorStyleFlag keeps its constructor value.
void CursorList::setStylePair(const hmi::model::StylePair& styles)
{
    m_horizontal = styles.first;
    m_vertical = styles.second;
    m_mirrorX = styles.flag2;
    m_mirrorY = styles.flag3;
}

void CursorList::updateCursors() {}

void CursorList::resetKeyStep()
{
    m_stepScale = 1.0;
}

void CursorList::drawCursors(QPainter*) {}

bool CursorList::mousePressed(QWidget*, QMouseEvent*) { return false; }
bool CursorList::mouseMoved(QWidget*, QMouseEvent*) { return false; }
bool CursorList::mouseReleased(QWidget*, QMouseEvent*) { return false; }
bool CursorList::mouseDoubleClicked(QWidget*, QMouseEvent*) { return false; }
void CursorList::pointerLeft() {}
bool CursorList::keyStep(int, int) { return false; }
bool CursorList::plusMinusStep(bool) { return false; }
void CursorList::toggleCurrent() {}

} // namespace hmi::views2d
