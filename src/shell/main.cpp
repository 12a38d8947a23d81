// The program's entry point: the application object, then the program's own start-up.
#include <QApplication>

#include "platform/qt_host.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::InstallHost(argv[0]);
    return WinMain(1, 0, "", platform::SW_SHOWNORMAL);
}
