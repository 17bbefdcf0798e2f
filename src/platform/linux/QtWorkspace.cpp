#include "platform/linux/QtWorkspace.h"

#include <system_error>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

namespace fs = std::filesystem;

namespace {

QString qtPath(const fs::path& path) { return QString::fromStdString(path.string()); }

// The desktop's handler for folders, through xdg-open, whose status says whether it could
// start one; `report` is told when it couldn't. xdg-open may wait for the file manager it
// starts, so it is never ended with the program: the process object has no parent and goes
// only once xdg-open has ended.
void openFolder(const fs::path& folder, const Workspace::ShowFailure& report) {
    auto* opener = new QProcess;
    const auto failed = [report, folder] {
        if (report) report(folder);
    };
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({qtPath(folder)});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::finished, opener, [opener, failed](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) failed();
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        failed();
        opener->deleteLater();
    });
    opener->start();
}

}  // namespace

std::expected<fs::path, TrashError> QtWorkspace::moveToTrash(const fs::path& item) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(item, error))) {
        return std::unexpected(TrashError{"The file “" + item.filename().string() + "” doesn’t exist."});
    }
    QFile file(qtPath(item));
    if (!file.moveToTrash()) {
        QString reason = file.errorString();
        if (reason.isEmpty()) reason = QStringLiteral("The Trash refused it.");
        return std::unexpected(TrashError{"“" + item.filename().string() +
                                          "” couldn’t be moved to the Trash: " + reason.toStdString()});
    }
    return fs::path(file.fileName().toStdString());
}

std::expected<void, TrashError> QtWorkspace::restoreFromTrash(const fs::path& inTrash, const fs::path& original) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(original, error))) {
        return std::unexpected(TrashError{"Something else is at “" + original.string() + "” now."});
    }
    fs::rename(inTrash, original, error);
    if (error) {
        return std::unexpected(TrashError{"“" + original.filename().string() +
                                          "” couldn’t be put back: " + error.message() + "."});
    }
    // <trash>/files/<name> is described by <trash>/info/<name>.trashinfo.
    const fs::path info = inTrash.parent_path().parent_path() / "info" / (inTrash.filename().string() + ".trashinfo");
    fs::remove(info, error);
    return {};
}

void QtWorkspace::showInFiles(const fs::path& file) { showInFiles(std::vector<fs::path>{file}); }

void QtWorkspace::showInFiles(const std::vector<fs::path>& files) {
    if (files.empty()) return;
    QStringList urls;
    for (const auto& file : files) urls << QUrl::fromLocalFile(qtPath(file)).toString();
    auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                               QStringLiteral("/org/freedesktop/FileManager1"),
                                               QStringLiteral("org.freedesktop.FileManager1"),
                                               QStringLiteral("ShowItems"));
    call << urls << QString();
    const fs::path folder = files.front().parent_path();
    // Asynchronous, so a slow file manager never holds up the program.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [folder, report = showFailure()](QDBusPendingCallWatcher* done) {
        if (done->isError()) openFolder(folder, report);
        done->deleteLater();
    });
}

}  // namespace platform
