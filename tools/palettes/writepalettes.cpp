// Writes the built-in palette files from their table into the folder given as the only
// argument (the source folder model/palettes/resources), through the program's own writer.

#include "model/palettes/palettefile.h"
#include "model/palettes/resources/builtinpalettetable.h"

#include "base/exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

#include <cstdio>

int main(int argc, char** argv)
{
    // The writer keeps attributes in a hash: a fixed seed gives the same bytes on every run.
    qSetGlobalQHashSeed(0);
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(arguments.at(1));
    try {
        for (const auto& row : hmi::model::builtinpalettes::rows())
            hmi::model::PaletteFile().save(row.palette(), folder.filePath(QString::fromUtf8(row.fileName)));
    } catch (const hmi::Exception& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
