// glossarion: the window.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <exception>

#include "app/Unit1.h"
#include "app/shell/data_folder.h"
#include "app/window/qt_desktop.h"

namespace {

// An error that escapes a handler ends in the application's error dialog,
// and the program goes on.
class Application final : public QApplication {
public:
    using QApplication::QApplication;

    // A std::exception thrown while an event is delivered shows a critical dialog over the active
    // window and reports the event as unhandled, so the event loop keeps running.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            QMessageBox::critical(activeWindow(), applicationName(), QString::fromUtf8(error.what()));
            return false;
        }
    }
};

// Goes through Qt's file-name encoding, so that non-ASCII folder names reach std::filesystem in
// the local encoding.
std::filesystem::path NativePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    Application app(argc, argv);
    QApplication::setApplicationName("Glossarion");

    glossarion::ProgramPlace place;
    place.programFolder = NativePath(QCoreApplication::applicationDirPath());
    place.programName = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    // The settings file and Installers go beside the program when that folder is writable,
    // otherwise in the per-user app-local data folder.
    place.dataFolder = glossarion::ChooseDataFolder(
        place.programFolder,
        NativePath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)));

    glossarion::QtDesktop desktop;
    glossarion::TForm1 form(desktop, place);
    // The form is set as the desktop's parent only after the form exists, because the form's
    // constructor takes the desktop.
    desktop.SetParent(&form);
    form.show();
    return QApplication::exec();
}
