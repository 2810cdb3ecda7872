// vorlan-sampledata: writes the sample plate's recording (see README.md beside it).

#include "tools/sampledata/lawlisting.h"
#include "tools/sampledata/samplerecorder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

#include <cmath>
#include <cstdio>
#include <exception>

// Works in one of two modes: with --laws it prints a listing and stops, otherwise it checks the
// options, builds a plate setup, records it and prints the paths of the files. The exit code is 2
// for unusable arguments and 1 when the work itself fails.
int main(int argc, char* argv[])
{
    // The kept layout's XML writes attributes in hash order: a fixed seed keeps the same
    // options giving the same file.
    qSetGlobalQHashSeed(0);
    QCoreApplication application(argc, argv);
    // Scratch files of the recording go below the program's own data location.
    QCoreApplication::setApplicationName(QStringLiteral("vorlan"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Records the sample plate with side-drilled holes through "
                                                    "Vorlan's acquisition path."));
    parser.addHelpOption();
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the noise (default 1)."),
                                        QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption scanOption(QStringLiteral("scan"),
                                        QStringLiteral("sectorial (default), linear, conventional or tofd."), QStringLiteral("type"),
                                        QStringLiteral("sectorial"));
    const QCommandLineOption smallOption(QStringLiteral("small"), QStringLiteral("Few positions and laws."));
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("Folder of the files (default: the current folder)."),
                                       QStringLiteral("folder"), QStringLiteral("."));
    const QCommandLineOption nameOption(QStringLiteral("name"),
                                        QStringLiteral("Name of the files (default plate-sdh)."),
                                        QStringLiteral("name"), QStringLiteral("plate-sdh"));
    const QCommandLineOption keepOption(QStringLiteral("keep-unit-data"),
                                        QStringLiteral("Keep the unit data file the recording replayed (NAME.kdu)."));
    const QCommandLineOption lawsOption(QStringLiteral("laws"),
                                        QStringLiteral("List the laws of the first scan of a .vldata or .vlcfg file "
                                                       "as the program computes them, and record nothing."),
                                        QStringLiteral("file"));
    const QCommandLineOption sizeOption(
        QStringLiteral("size"),
        QStringLiteral("Record as many positions as make the .vldata at least MB megabytes (10^6 bytes), "
                       "for benchmarks; the holes stay where they are."),
        QStringLiteral("MB"));
    parser.addOptions({seedOption, scanOption, smallOption, outOption, nameOption, keepOption, lawsOption, sizeOption});
    // Handles --help and unknown options by itself, ending the process; the code below sees only
    // options that parsed.
    parser.process(application);

    // This mode is settled before the recording options are looked at, so a bad --seed or --scan
    // beside --laws is not reported.
    if (parser.isSet(lawsOption)) {
        if (!parser.positionalArguments().isEmpty()) {
            std::fprintf(stderr, "vorlan-sampledata: bad arguments\n%s", qPrintable(parser.helpText()));
            return 2;
        }
        try {
            const sampledata::LawListing listing = sampledata::listLawsOfFile(parser.value(lawsOption));
            std::fputs(qPrintable(sampledata::lawListingText(listing)), stdout);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vorlan-sampledata: %s\n", e.what());
            return 1;
        }
        return 0;
    }

    bool seedRead = false;
    // The flag turns false for text that is not an unsigned 64-bit number, which tells a bad seed
    // from a genuine 0.
    const qulonglong seed = parser.value(seedOption).toULongLong(&seedRead);
    const QString scan = parser.value(scanOption);
    const QString name = parser.value(nameOption);
    // The order matters: a name's index is cast to ScanType below, so "linear" at index 1 becomes
    // the type with value 1. A new type needs its name at the matching place.
    const QStringList scanNames{QStringLiteral("sectorial"), QStringLiteral("linear"), QStringLiteral("conventional"),
                                QStringLiteral("tofd")};
    // Checking the name against the list here also keeps indexOf from giving -1 to that cast. A
    // slash is refused so that the name stays a plain file name and cannot lead into another
    // folder.
    if (!seedRead || !scanNames.contains(scan) || name.isEmpty()
        || name.contains(QLatin1Char('/')) || !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "vorlan-sampledata: bad arguments\n%s", qPrintable(parser.helpText()));
        return 2;
    }
    // In the order of the scan types.
    const auto type = sampledata::ScanType(scanNames.indexOf(scan));
    // The defaults must be in place before --size is handled, because positionsForDataSize reads
    // the samples, laws and least number of positions from this setup.
    sampledata::PlateSetup setup = sampledata::PlateSetup::defaults(type, parser.isSet(smallOption));
    if (parser.isSet(sizeOption)) {
        bool sizeRead = false;
        const double megabytes = parser.value(sizeOption).toDouble(&sizeRead);
        const int positions = sizeRead && std::isfinite(megabytes) && megabytes > 0.0
            ? sampledata::positionsForDataSize(setup, megabytes * 1.0e6)
            : 0;
        if (positions < 1) {
            std::fprintf(stderr, "vorlan-sampledata: --size takes a number of megabytes the recording can hold\n");
            return 2;
        }
        setup.positions = positions;
    }
    const sampledata::SampleFiles files = sampledata::SampleFiles::in(parser.value(outOption), name);
    try {
        sampledata::recordSample(setup, seed, files);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vorlan-sampledata: %s\n", e.what());
        return 1;
    }
    // Reached only after a successful recording, so a failed one does not come to this removal. If
    // the file cannot be removed the exit code is 1, although the recording itself is finished.
    if (!parser.isSet(keepOption) && !QFile::remove(files.unitData)) {
        std::fprintf(stderr, "vorlan-sampledata: cannot remove %s\n", qPrintable(files.unitData));
        return 1;
    }
    // Standard output carries just the two paths, one a line, configuration first; messages about
    // failures go to standard error, so a script can read the paths directly.
    std::printf("%s\n%s\n", qPrintable(QDir::toNativeSeparators(files.configuration)),
                qPrintable(QDir::toNativeSeparators(files.data)));
    return 0;
}
