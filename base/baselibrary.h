#pragma once
// Start-up and shut-down of the base library's worker units. kdlInit() makes one
// KdlUnit for every unit file of the unit directory; kdlDeinit() stops and deletes
// every registered object. Calls nest: only the outermost pair acts. Both run on
// the GUI thread.
//
// Everything lives under one base directory: the unit files ("units/*.kdu"), their
// descriptions ("descriptions/<unit file>.xml", else "descriptions/default.xml")
// and the data file that every unit replays ("unitdata.kdd"). Without an explicit
// one, it is "kdl" in the application's data location.

#include <QByteArray>
#include <QString>

namespace hmi {

class RegisteredObject;

// Units are named the prefix followed by their unit file's name.
extern const char kdlUnitPrefix[];
extern const char kdlUnitFilter[];

void kdlInit(const QString& baseDirectory = QString());
void kdlDeinit();
bool isKdlInitialised();
// The version of the library's stored data layout that this build supports.
int kdlDataVersion();

QString kdlBaseDirectory();
QString kdlUnitDirectory();
QString kdlDescriptionDirectory();
QString kdlUnitDataFile();

// The description of a unit, or empty bytes (and one critical log line) when
// neither its own nor the shared description can be read.
QByteArray readUnitDescription(const RegisteredObject& unit);

} // namespace hmi
