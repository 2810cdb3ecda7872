#pragma once
// The report's texts: the numbered text table the sections name by place, the report's
// other literals and the table labels, each translated when it is used.

#include <QString>

namespace hmi::report {

// The report's translation context.
inline constexpr char reportTextContext[] = "ReportGenerator";

// The report's text table, translated on use in the report's context. The sections
// refer to the entries by their place.
enum ReportText {
    InspectionTitle,
    LayoutCaption,
    LegendHeadingA,
    LegendHeadingB,
    LegendSymbol1,
    LegendName1,
    LegendSymbol2,
    LegendName2,
    LegendSymbol3,
    LegendName3,
    LegendSymbol4,
    LegendName4,
    LegendSymbol5,
    LegendName5,
    LegendSymbol6,
    LegendName6,
    NameHeading,
    ValueHeading,
    ScanRangeLabel,
    ScanPairLabel,
    DateCaption,
    KindHeading,
    ReportTitle,
    SummaryFormat,
    EncoderHeading,
    Placeholder,
    ScanAnglesLabel,
    ScanFocusLabel,
    EncoderTitle,
    ScanExtraTitle,
    ReportTextCount
};

QString reportText(ReportText text);

// The report's other texts, in the same context.
enum ReportLiteral {
    PageLabel,
    CaptionSeparator,
    LastPageWord,
    ValueSeparator,
    VersionFormat,
    RecordedFormat,
    HeaderFailed,
    ReportFileCaption,
    FormatCountCaption,
    DataFormatCountCaption,
    UnresolvedSource,
    MessageSeparator,
    PartTitle,
    ProbeDetailsTitle,
    ClosingHeading,
    ScanTitleFormat,
    ProbeTitleFormat,
    ScanModeLabel,
    ScanLineOpening,
    ScanLineClosing,
    ItemRowFormat,
    AnnotationNameHeading,
    FileCaption,
    NoLimitWord,
    ReportLiteralCount
};

QString reportText(ReportLiteral text);

// The labels of the configuration tables, each in its own context.
enum ReportTablesText {
    ProbeRowFormat,
    WedgeRowFormat,
    VelocitiesLabel,
    WedgeTitleFormat,
    ExtentLabel,
    ExtentTextLabel,
    PairLabel,
    ElementsWord,
    ElementsRangeWord,
    ReportTablesTextCount
};

QString reportText(ReportTablesText text);

// Texts shown as they stand, never translated.
inline constexpr char reportProbeLabel[] = "Probe";
inline constexpr char reportItemLabelJoin[] = " ";
// What fills a cell that a table's line leaves empty; unlike the placeholder, it says
// nothing about a value.
inline constexpr char reportFillerText[] = "";
// An annotation id's last piece after this names the annotation in its file's list.
inline constexpr char reportAnnotationIdSeparator[] = "/";

} // namespace hmi::report
