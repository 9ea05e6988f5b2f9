#pragma once
// Fixed rules of the meter's command protocol that do not depend on a link: how long to wait after a
// command, how much a GPIB read asks for, and the texts of GPIB set-up failures.

#include <string>

namespace zem {

// The text as the meter compares it: ASCII letters upper-cased, everything else untouched.
std::string UpperAscii(std::string text);
bool EndsWithCrLf(const std::string &text);

// Milliseconds to wait after writing a command line. upperCommand is the command in upper case.
int SendWaitMs(bool fastSend, bool cycleSend, int retryCount, const std::string &upperCommand);

// Bytes a GPIB read asks for, chosen by the last command (waveform queries return long blocks).
int ReadChunkSize(const std::string &lastCommand);

// The IP address field's check: four decimal numbers 0 to 255 joined by dots, written without
// leading zeros ("192.168.0.101").
bool IsIpAddressText(const std::string &text);

// NI-488.2 mnemonic of an iberr code; empty for codes the standard does not name.
std::string GpibErrorMnemonic(int code);
// "Unable to open device" warning of a failed ibdev.
std::string GpibOpenFailedText(int status, int error);
// Warning of a failed clear, write or read while a GPIB device is being set up.
std::string GpibSetupFailedText(const std::string &message, int status, int error);

} // namespace zem
