// Writes the built-in layouts below the folder given (app/resources of the source tree),
// through the program's own layout writer: vorlan-layoutwriter <folder>.

#include "base/exception.h"
#include "layout/standardlayouts.h"

#include <QCoreApplication>
#include <QHash>
#include <QTextStream>

int main(int argc, char** argv)
{
    // Attribute order follows the hash seed: a fixed one writes the same bytes each run.
    qSetGlobalQHashSeed(0);
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    QTextStream err(stderr);
    if (arguments.size() != 2) {
        err << "usage: vorlan-layoutwriter <resources folder>\n";
        return 2;
    }
    try {
        hmi::layout::writeStandardLayouts(arguments.at(1));
    } catch (const hmi::Exception& e) {
        err << e.message() << '\n';
        return 1;
    }
    return 0;
}
