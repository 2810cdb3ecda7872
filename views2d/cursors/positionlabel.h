#pragma once
// The reading texts a cursor draws over its view: below the cursor on the bottom edge (the
// horizontal axis), at its height on the left edge (the vertical axis) and beside its
// point (optionally after the cursor's name). Each label is bound to one measurement
// record of the tree and shows one quantity of it, as black text on a white translucent
// box (drawTextBox, which other cursor texts share).

#include <QPointer>
#include <QString>

class QPainter;

namespace hmi::param {
class Param;
}

namespace hmi::views2d {

struct DataGrid;

class CursorBase;

// What a cursor draws over its view.
class CursorOverlayItem
{
public:
    virtual ~CursorOverlayItem() = default;
    virtual void draw(QPainter* painter) = 0;
};

class PositionLabel : public CursorOverlayItem
{
public:
    enum Placement { BottomEdge = 0, LeftEdge = 1, BesidePoint = 2 };
    // Quantities 0 and 2 to 8 are the axis kinds of the styles; 1 the freehand value (a
    // placeholder for other cursors), 9 the record's point reading.
    static constexpr int quantityCount = 10;
    static constexpr char nameSeparator[] = ": ";
    static constexpr char placeholderText[] = "-";
    // The size of the text every label box draws.
    static constexpr int textPointSize = 10;
    static constexpr double boxOpacity = 0.6;

    PositionLabel(CursorBase* cursor, const QString& cursorId, hmi::param::Param* record, int placement,
                  int quantity, bool showName);

    void draw(QPainter* painter) override;
    // The text and its reference point (before the fixed shift of drawTextBox's origin);
    // false when the bound record is gone (logged), and nothing is drawn then.
    bool compute(QString& text, int& x, int& y) const;

    int placement() const { return m_placement; }
    int quantity() const { return m_quantity; }
    bool showsName() const { return m_showName; }
    void setShowName(bool show) { m_showName = show; }
    hmi::param::Param* record() const { return m_record.data(); }

    // A text box with its baseline origin at (x, y).
    static void drawTextBox(QPainter* painter, int x, int y, const QString& text);
    // Where a label stands, from the view's drawing size (width, height), the cursor's
    // first and third pixels and kind; the scan kind matters only for the angular cursor.
    static void placementPoint(int placement, int width, int height, int cursorKind, int scanKind, int cx, int cy,
                               int px, int py, int& x, int& y);

protected:
    // The display text of a quantity of the bound record. Caller holds the tree lock.
    // axisUnit: the unit of the screen axis an edge label stands on, which a coordinate
    // without a unit of its own reads in (0: none).
    // pathRuler: the sample axis' reading (round trip, time) of the edge's ruler, which a
    // sound path at that edge reads in; null elsewhere.
    QString quantityText(int quantity, int axisUnit = 0, const DataGrid* pathRuler = nullptr) const;
    // The display text of a leaf; empty for a node that is not one (or none).
    static QString leafText(hmi::param::Param* node);
    CursorBase* cursor() const { return m_cursor; }
    const QString& cursorId() const { return m_cursorId; }

private:

    CursorBase* m_cursor;
    QString m_cursorId;
    QPointer<hmi::param::Param> m_record;
    int m_placement;
    int m_quantity;
    bool m_showName;
};

} // namespace hmi::views2d
