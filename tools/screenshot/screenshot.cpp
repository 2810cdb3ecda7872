// Saves a picture of the whole screen of the display it runs on (the primary screen's
// window 0), for tests that keep what the program showed.
//
//     vorlan_screenshot <file.png>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: vorlan_screenshot <file.png>\n");
        return 2;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
    if (picture.isNull() || !picture.save(arguments.at(1))) {
        std::fprintf(stderr, "vorlan_screenshot: no picture saved to %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    std::printf("%s %dx%d\n", qPrintable(arguments.at(1)), picture.width(), picture.height());
    return 0;
}
