#pragma once
// A list of text labels a view draws over its picture (a report's captions, a layout's
// notes): one font, one colour, and where each text goes.
//
//     LabelList labels;
//     labels.labels << LabelRecord{QPoint(4, 12), QStringLiteral("Plate 3")};
//     drawLabels(labels, context);

#include <QFont>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QString>

namespace hmi::views2d {

class PainterContext;

struct LabelRecord
{
    // The text's baseline origin on the front image.
    QPoint position;
    QString text;
};

struct LabelList
{
    QFont font;
    QRgb colour = 0xFF000000;
    QList<LabelRecord> labels;
};

// Draws the list's labels in its font and colour on the context's front image; the
// context's pen and font are as they were afterwards. Takes the context's lock itself.
void drawLabels(const LabelList& list, PainterContext* context);

} // namespace hmi::views2d
