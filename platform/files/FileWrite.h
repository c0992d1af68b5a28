#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Every file the program writes goes through here, so that it is written whole or not at all.
//
// The bytes go to a temporary file in the target's folder, in pieces, each one checked; the
// final flush is checked too; then one rename puts the new file in place of the old one, which
// keeps its permissions. A failure removes the temporary file and leaves the old file as it
// was, byte for byte, and returns false with the system's reason ("No space left on device").
//
// A file or folder without its owner's write bit is refused ("Permission denied") even when
// the process could replace it anyway (root can): the user made it read-only.
bool writeWholeFile(const QString& path, const QByteArray& bytes, QString* reason = nullptr);

// Tests make the layer fail the way a full disk does, at a chosen point of the writes that
// follow; the failure is reported as "No space left on device".
namespace write_faults {
// The Nth piece written from now on (1-based, counted over every file) fails.
void failAtWrite(int n);
// The final flush of the Nth file written from now on (1-based) fails.
void failAtFlush(int n);
// Writes succeed again.
void clear();
// Pieces written since the last failAtWrite/failAtFlush/clear; the size of one piece.
int writesSoFar();
constexpr int kPieceSize = 4096;
} // namespace write_faults

} // namespace platform
