#pragma once
// The data grid a 2D view shows, as the view caches it for drawing: the lines (one A-scan
// of 16-bit samples per grid point) with their angles and values, the sample axis, the
// two scan axes (first, last, step, count, current position) and the ids of the file,
// scan and view. Drawing code reads this record instead of the parameter tree.
//
//     DataGrid grid;
//     grid.first0 = 0.0; grid.last0 = 99.0; grid.step0 = 1.0; grid.count0 = 100;
//     const double step = grid.axisStep(0);

#include <QString>
#include <QVector>

namespace hmi::views2d {

struct DataGrid
{
    // Axis 0 for 0, axis 1 for any other value.
    double axisFirst(int axis) const { return axis ? first1 : first0; }
    double axisLast(int axis) const { return axis ? last1 : last0; }
    double axisStep(int axis) const { return axis ? step1 : step0; }
    double axisPosition(int axis) const { return axis ? position1 : position0; }
    unsigned axisCount(int axis) const { return unsigned(axis ? count1 : count0); }

    // Radians.
    QVector<float> lineAngles;
    QVector<float> lineValues;
    float sampleStart = 0.0f;
    float sampleEnd = 0.0f;
    double velocity = 0.0;
    // N and S.
    int lineCount = 0;
    int samplesPerLine = 0;
    int count1 = 0;
    int indexAxisCount = 0;
    int count0 = 0;
    // 0: amplitudes are signed, the amplitude axis runs from minus to plus full scale.
    int signedAmplitude = 0;
    // Bytes per sample over two; only 1 (16-bit samples) is read.
    int sampleDivisor = 1;
    int fullScaleCode = 16377;
    int units = 0;
    int axisStepSetting = 0;
    // 0, 1 or 2.
    int axisMode = 0;
    int modeWord = 0;
    quint16 modeFlag = 0;
    int lineAxisPixelOffset = 0;
    double first0 = 0.0;
    double first1 = 0.0;
    double last0 = 0.0;
    double last1 = 0.0;
    double step0 = 0.0;
    double step1 = 0.0;
    double position1 = 0.0;
    double position0 = 0.0;
    double position2 = 0.0;
    // Nonzero: the line axis is labelled by line numbers 1..N.
    int scanKind = 0;
    QString fileId;
    QString scanId;
    QString viewId;
    double extraValue1 = 0.0;
    double extraValue2 = 0.0;
    bool hasAcquisitionData = false;
    bool positionFromLength = false;
    bool flaggedScanKind = false;
};

} // namespace hmi::views2d
