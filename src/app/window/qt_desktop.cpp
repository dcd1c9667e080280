/*
 * Carries out the Desktop requests with Qt. The folder and error dialogs open over the parent
 * window once one is set. Addresses and files go to the system's handler, the update script goes
 * to StartUpdateScript, and quitting is queued on the application's event loop.
 */
#include "app/window/qt_desktop.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>

#include "app/shell/self_update.h"

namespace glossarion {

std::string QtDesktop::BrowseForFolder(const std::u16string& title) {
    const QString folder = QFileDialog::getExistingDirectory(
        parent_, QString::fromStdU16String(title),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        QFileDialog::ShowDirsOnly);
    // The chosen path goes through Qt's local 8-bit file name encoding; a cancelled dialog gives
    // an empty string.
    return QFile::encodeName(folder).toStdString();
}

void QtDesktop::Open(const std::u16string&, const std::string& target) {
    // The verb is ignored. A target containing "://" opens as a URL, and anything else opens as a
    // local path.
    const QString text = QFile::decodeName(QByteArray::fromStdString(target));
    const QUrl address = text.contains("://") ? QUrl(text) : QUrl::fromLocalFile(text);
    QDesktopServices::openUrl(address);
}

void QtDesktop::ShowError(const std::u16string& message) {
    QMessageBox::critical(parent_, QCoreApplication::applicationName(),
                          QString::fromStdU16String(message));
}

void QtDesktop::StartScript(const std::filesystem::path& folder, const std::string& script) {
    StartUpdateScript(folder, script);
}

void QtDesktop::Quit() {
    // Queued, so quit runs once control returns to the event loop rather than inside the current
    // call.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

}  // namespace glossarion
