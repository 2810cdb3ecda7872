#pragma once
// The fixed texts of the configuration panel and the parameter-bound widgets: the names
// of the tree's root sections, the sampling-rate names, the icons of the configuration
// tree's entries and the folders of the user's probe and wedge files. Shared by every
// source of the library, so that a name is spelled once.

namespace hmi::widgets::panel {

// Root sections of the parameter tree, and two further short names.
inline constexpr char versionName[] = "ver";
inline constexpr char systemNodeName[] = "System";
// An open file's nodes are reached through this section.
inline constexpr char filesSectionName[] = "files";
inline constexpr char devSectionName[] = "dev";
inline constexpr char prefsSectionName[] = "prefs";

// The sampling rates, in the order the acquisition offers them.
inline constexpr const char* samplingRateNames[] = {"50_MSPS", "62_5_MSPS", "65_MSPS",
                                                    "100_MSPS", "125_MSPS", "200_MSPS"};

// Icons of the configuration tree's entries (widgets.qrc).
inline constexpr char summaryIcon[] = ":/icons/tabs/code.png";
inline constexpr char measurementIcon[] = ":/icons/tabs/measurement.png";
inline constexpr char overallIcon[] = ":/icons/tabs/3dcubes.png";
inline constexpr char partIcon[] = ":/icons/tabs/part.png";
inline constexpr char planIcon[] = ":/icons/tabs/encode.png";
inline constexpr char geometryIcon[] = ":/icons/tabs/geometry.png";
inline constexpr char acquisitionLayoutIcon[] = ":/icons/tabs/device.png";
inline constexpr char probeIcon[] = ":/icons/tabs/probe.png";
inline constexpr char wedgeIcon[] = ":/icons/tabs/wedge.png";
inline constexpr char scanIcon[] = ":/icons/tabs/scan.png";
inline constexpr const char* configTreeIcons[] = {summaryIcon, measurementIcon, overallIcon, partIcon, planIcon,
                                                  geometryIcon, acquisitionLayoutIcon, probeIcon, wedgeIcon, scanIcon};

// The marker of a row whose value is not valid.
inline constexpr char invalidRowIcon[] = ":/icons/params/invalid.png";

// Folders of the user's files folder (the application property "MyFilesPath") where the
// wedge and probe file dialogs start.
inline constexpr char wedgeFolder[] = "/db/wedges/";
inline constexpr char probeFolder[] = "/db/probes/";

} // namespace hmi::widgets::panel
