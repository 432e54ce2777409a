#pragma once

// What kcon-cli says on the command line, in English: the window's failures in the same words,
// and the command line's own. Values the module reported are printed as the status panel shows
// them.

#include <QString>

namespace kcon::app::cli_texts {

// The port could not be opened (exit status 4): the window's words.
inline const QString kInvalidPort =
    QStringLiteral("invalid port number %1: %2 does not exist. Give a correct port number.");
inline const QString kPortInUse = QStringLiteral(
    "port %1 (%2) is already open. Give a correct port number, or close the "
    "program that holds it.");
// The same, for a port given as a device path.
inline const QString kDeviceMissing =
    QStringLiteral("serial port %1 does not exist. Give a correct device path.");
inline const QString kDeviceInUse = QStringLiteral(
    "serial port %1 is already open. Close the program that holds it, or give another device.");
inline const QString kAccessDenied = QStringLiteral(
    "no permission to open serial port %1. Ask the administrator to give the current user read "
    "and write access to the device (Debian: add the user to the group dialout, then log in "
    "again).");
inline const QString kOpenFailed =
    QStringLiteral("cannot open serial port %1! Check the serial device.");
inline const QString kPortLost = QStringLiteral(
    "the connection on serial port %1 was lost and the port closed. Check the connection.");

// No module answered (exit status 3).
inline const QString kNoModule = QStringLiteral(
    "no module answered on %1 at %2: no reply to the presence query (%3) within "
    "%4 ms.");
inline const QString kNotFound = QStringLiteral(
    "no module found on %1: none of the 18 speeds and data-bit modes was "
    "answered (系统没有找到模块).");
inline const QString kStoppedAnswering =
    QStringLiteral("the module stopped answering: no reply to the %1 (%2).");
inline const QString kNoAnswerAfter =
    QStringLiteral("the module did not answer the presence query (%1) after %2.");
inline const QString kNoSpeedReply = QStringLiteral(
    "the module did not answer the speed set (%1) within %2 ms; the port stays "
    "at %3.");
inline const QString kDoneSoFar = QStringLiteral("sent and read back so far: %1.");
inline const QString kNothingDone = QStringLiteral("nothing was set.");
inline const QString kSentNotReadBack =
    QStringLiteral("sent, but not read back in the new format: %1.");

// Queries of the status pass, for the message above.
inline const QString kFrequencyQuery = QStringLiteral("frequency query");
inline const QString kModeQuery = QStringLiteral("mode query");
inline const QString kAddressQuery = QStringLiteral("address query");
inline const QString kVersionQuery = QStringLiteral("version query");
inline const QString kDataBitsQuery = QStringLiteral("data-bits query");
inline const QString kWorkFormQuery = QStringLiteral("work-form query");
inline const QString kStationQuery = QStringLiteral("station query");

// set
inline const QString kAddressNeedsPassive = QStringLiteral(
    "the passive address can only be set in passive mode; the module reports "
    "%1 (use --mode passive first).");
inline const QString kVerifyFailed =
    QStringLiteral("%1 was not taken: expected %2, the module reports %3.");
inline const QString kStationOnlyPowerSaving =
    QStringLiteral("(the station is read only in the power-saving form)");
inline const QString kFreqFileFailed = QStringLiteral("--freq-file: %1: %2");
inline const QString kFreqFileShort =
    QStringLiteral("--freq-file: %1 holds no channel %2: it ends before the record does.");
inline const QString kFreqFileNotDecimal = QStringLiteral(
    "--freq-file: channel %2 of %1 is not twelve decimal digits; it would tune "
    "the module to a frequency nobody chose.");

// send and linktest
inline const QString kUserFileFailed = QStringLiteral("--file: %1: %2");
inline const QString kConsoleRefused = QStringLiteral("the console did not send: %1");
inline const QString kNothingBack =
    QStringLiteral("nothing came back: the far end does not loop the blocks back.");
inline const QString kLossAbove = QStringLiteral("loss %1 % is above --max-loss %2 %.");
inline const QString kBerAbove = QStringLiteral("bit error rate %1 is above --max-ber %2.");

// log
inline const QString kLogFailed =
    QStringLiteral("the receive log stopped: %1 could not be written: %2.");
inline const QString kLogOutputFailed = QStringLiteral("--output: %1: %2");

// Standard output did not take the results (exit status 5).
inline const QString kOutputFailed =
    QStringLiteral("cannot write the results to standard output: %1.");

// --pcapng
inline const QString kCaptureFailed = QStringLiteral("--pcapng: cannot write %1: %2");

// A message box of the console, on standard error.
inline const QString kConsoleSays = QStringLiteral("%1: %2");
inline const QString kFileMissing = QStringLiteral("no such file");
inline const QString kFileIsDirectory = QStringLiteral("is a directory, not a file");
inline const QString kFileNotRegular =
    QStringLiteral("is not a regular file (a FIFO, socket or device); give a file");
inline const QString kDirectoryMissing = QStringLiteral("its directory %1 does not exist");
inline const QString kFileNotWritable = QStringLiteral("cannot be written (permissions)");

}  // namespace kcon::app::cli_texts
