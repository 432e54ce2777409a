#pragma once

// kcon-cli's commands, one file each (app/cli_<command>.cpp), each the steps it takes on the
// session (app/cli_session.h); and what more than one of them uses. A command returns its exit
// status, having said why it failed.

#include "ui/toolkit.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <chrono>
#include <optional>
#include <string>

namespace kcon::app {

class CliSession;

int runStatus(CliSession& session);
int runSearch(CliSession& session);
int runSet(CliSession& session);
int runSend(CliSession& session);
int runLinkTest(CliSession& session);
int runLog(CliSession& session);
int runMonitor(CliSession& session);
int runProfileSave(CliSession& session);
int runProfileDiff(CliSession& session);
int runProfileApply(CliSession& session);
int runProve(CliSession& session);
int runRecords(CliSession& session);

// The windows and items the commands work, by the names the console gives them.
inline const std::string kSetupWindow = "canshuset";
inline const std::string kMainWindow = "main";
inline const std::string kContinuousWindow = "dataset";
inline const std::string kReceiveLogItem = "receiveLog";
inline const std::array<std::string, 3> kLengthItems = {"length20", "length48", "length192"};

// A run without an end of its own.
inline constexpr ui::Millis kForever = std::chrono::hours(24 * 366);

// A frame as its bytes in hex, as the messages show it.
QString hexFrame(const QByteArray& frame);
// Why a file to be read is not one; nullopt when it is.
std::optional<QString> unreadableFile(const QString& path);
// Why a file could not be written to a path; nullopt when it could. Standard output, a pipe
// or a device that is there is written as a file is.
std::optional<QString> unwritableFile(const QString& path);

}  // namespace kcon::app
