#pragma once
// The look of the 2D views that is not kept in the parameter tree: cursor targets, trace
// widths and colours, axis backgrounds and the grid. One process-wide record, filled once
// at start-up from an INI file, read afterwards without a lock:
//
//     DisplayPreferences::instance().loadDisplayPreferences(QStringLiteral(":viewappearance.ini"));
//     pen.setWidth(DisplayPreferences::instance().aScanLineWidth);
//
// Colours are 0xRRGGBB in the low 24 bits. Until the file is read every colour is magenta
// and the target size 0, so that a view drawn before start-up has loaded it shows it.

#include <QString>
#include <QtGlobal>

namespace hmi::model {

class DisplayPreferences
{
public:
    // The record the views read.
    static DisplayPreferences& instance();

    // Fills every field from the INI file at path; a key the file lacks, or a missing
    // file, gives that field its default. A value that is no number, or a negative one
    // for an unsigned field, reads as 0. Throws Exception code 4 when the store reports
    // the file as unreadable or malformed; the fields read until then stay.
    void loadDisplayPreferences(const QString& path);

    unsigned targetPixelSize = 0;
    unsigned targetStyle = 1;
    unsigned cursorLineWidth = 1;
    bool autoShowPosition = true;
    unsigned aScanLineWidth = 1;
    int aScanLineColor = 0xFF00FF;
    int aScanLineHighContrastColor = 0xFF00FF;
    int envelopeLineWidth = 2;
    int envelopeLineColor = 0xFF00FF;
    int amplitudeAxisBackgroundColor = 0xFF00FF;
    int xAxisBackgroundColor = 0xFF00FF;
    int yAxisBackgroundColor = 0xFF00FF;
    int zAxisBackgroundColor = 0xFF00FF;
    int metalPathAxisBackgroundColor = 0xFF00FF;
    int focalLawAxisBackgroundColor = 0xFF00FF;
    int gridColor = 0xFF00FF;
};

// The compiled-in view-appearance file that start-up reads.
inline constexpr char viewAppearanceResource[] = ":viewappearance.ini";

} // namespace hmi::model
