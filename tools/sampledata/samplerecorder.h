#pragma once
// Records the sample plate through the program's own acquisition path: the unit data
// file the model renders, a configuration built through the model's API and saved as
// <name>.vlcfg, a replay unit stamping frame k with position k that the file's worker
// runs in run state 3, and the recording saved as <name>.vldata.
//
// The order matters: the unit is registered before the parameter system starts, and the
// parameter system is shut down again before the unit goes.

#include "tools/sampledata/platemodel.h"

#include <QString>

#include <cstdint>

namespace sampledata {

struct SampleFiles
{
    QString unitData;      // <name>.kdu
    QString configuration; // <name>.vlcfg
    QString data;          // <name>.vldata

    static SampleFiles in(const QString& folder, const QString& name);
};

// The parameter system and the model, up for the length of one use of the model: a
// recording or a listing. Once per process (the model's types register once); a unit is
// registered before it and goes after it.
class ModelSession
{
public:
    ModelSession();
    ~ModelSession();
    ModelSession(const ModelSession&) = delete;
    ModelSession& operator=(const ModelSession&) = delete;
};

// Writes the three files. Throws std::runtime_error with a message for the user on
// any failure. Needs a QCoreApplication and runs once per process (the model's types
// register once).
void recordSample(const PlateSetup& setup, std::uint64_t seed, const SampleFiles& files);

} // namespace sampledata
