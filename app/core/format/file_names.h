#pragma once

#include <QString>
#include <QtGlobal>

namespace zorvi {

// Local file names made from names the server gives, so that no server text can choose the folder a file
// lands in or make the program run something.

// A server name as one local file or folder name: every character but ASCII letters, digits, "_", "-", "."
// and the space becomes "_", then surrounding spaces go. An empty result, or one made only of dots ("." or
// ".."), becomes "document".
QString safeFileName(const QString& name);

// The saved name of a broadcast attachment: its id, "_", and the name with every character but ASCII
// letters, digits, ".", "_" and "-" replaced by "_".
QString attachmentFileName(qint64 id, const QString& name);

// A server text kept as it is inside a file name, except the characters no Windows file name may hold:
// "\\", ":", "*", "?", '"', "<", ">", "|" and control characters become "_" ("/" is left to the caller's
// own rule).
QString replaceReservedFileNameCharacters(QString text);

// A server name as one part of an export file name: every character but ASCII letters, digits, "_" and "-"
// becomes "_" ("JSS 1/A" -> "JSS_1_A").
QString exportNamePart(QString text);

// The academic session as it stands in every export file name: "/" becomes "-" ("2025/2026" ->
// "2025-2026"), then replaceReservedFileNameCharacters; blanks and other letters stay.
QString exportSessionPart(QString session);

// Whether the system may open a file of this name with its default application: only types meant for reading
// (documents, spreadsheets and presentations without macros, PDF, text and CSV, images, audio, video, ZIP).
// Any other file, and one without an extension, is saved but never opened: a program, script, installer,
// add-in, help file, web page, disc image or macro-enabled Office file would run or could run code. Judged
// on the last extension, ignoring case and the trailing dots and spaces that Windows drops from names.
bool isReadingFileName(const QString& name);

}  // namespace zorvi
