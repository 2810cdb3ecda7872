#pragma once
// A small label over a view's image that shows one leaf of the view's configuration: a
// caption and the leaf's current value with its unit, optionally marked by a second,
// boolean leaf (a cursor's "current" flag, say). A boolean or enumerated value is drawn
// as a framed caption whose outline colour tells the value. The label repaints when
// either leaf changes and keeps painting its caption alone once the leaf is gone.
//
//     auto* label = new ValueLabel(nullptr, tr("Gain"), gainLeaf, nullptr);
//     headerBar->addColumnLabel(label);
//
// GUI thread only. Both leaves are held through guarded pointers and read under the tree
// lock, so a leaf deleted by another thread (which holds the lock to delete it) is never
// read half destroyed, even before the queued destroyed signal arrives.

#include "param/param.h" // the guarded pointers read the class

#include <QColor>
#include <QLabel>
#include <QPointer> // guarded leaves
#include <QSize>
#include <QString>
#include <QVariant>

namespace hmi::views2d {

class ValueLabel : public QLabel
{
    Q_OBJECT
public:
    // The outline of a true boolean value, and the text of a marked value.
    static constexpr QRgb trueColour = 0xFF13A200u;
    static constexpr QRgb markColour = 0xFF00B6DEu;

    // What a label shows, read under the tree lock at each refresh and paint.
    struct State
    {
        bool hasSource = false;
        QVariant value;
        // The value with its unit, as a user reads it; empty without a leaf.
        QString valueText;
        bool marked = false;
        bool valid = true;
        // A boolean or enumerated value: drawn framed, without a value text.
        bool plain = false;
    };

    // The source leaf is the node whose value is shown (a value leaf: its text comes from
    // leafValueText); the mark leaf a boolean node or null.
    ValueLabel(QWidget* parent, const QString& caption, hmi::param::Param* sourceLeaf,
               hmi::param::Param* markLeaf = nullptr);
    ~ValueLabel() override;

    const QString& caption() const { return m_caption; }
    hmi::param::Param* sourceLeaf() const { return m_sourceLeaf.data(); }
    hmi::param::Param* markLeaf() const { return m_markLeaf.data(); }
    // The fixed size the last refresh gave the label; -1 by -1 before.
    QSize labelSize() const { return m_labelSize; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    State readState() const;
    // The text the label draws: the caption with the value, or the caption alone for a
    // plain value or a label whose leaf is gone.
    QString displayText() const;
    // Reads the state again and fits the label's fixed size to its text.
    void refresh();

public slots:
    // A change of either leaf: the text may have grown, so the size follows.
    void repaintValue();
    void forgetLeaf(QObject* object);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QString textOf(const QString& caption, const State& state);

    QPointer<hmi::param::Param> m_sourceLeaf;
    QPointer<hmi::param::Param> m_markLeaf;
    QString m_caption;
    QSize m_labelSize{-1, -1};
};

} // namespace hmi::views2d
