#pragma once

// The question text of a computer-based exam: a small subset of HTML with inline images, read into styled
// runs of plain text and image sources. Nothing of the server's markup is passed on as markup: the rich text
// for Qt is written afresh from the runs, with every piece of text escaped.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace zorvi::questionmarkup {

// One stretch of text with one style. script: -1 subscript, 0 normal, +1 superscript.
struct Run {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int script = 0;

    bool operator==(const Run&) const = default;
};

using TextPiece = QList<Run>;
// An image source exactly as written (trimmed).
struct ImagePiece {
    QString source;
    bool operator==(const ImagePiece&) const = default;
};
using Piece = std::variant<TextPiece, ImagePiece>;

// The blocks of the html text, in order. Tags outside the subset stay in the text and show literally.
QList<Piece> parse(const QString& html);

// The text with the character references of the subset replaced ("&amp;" last, so "&amp;lt;" gives "&lt;").
QString decode(const QString& text);

// The text of a sub- or superscript run in Unicode sub- or superscript characters, or none when a character
// has no such form.
std::optional<QString> scriptCharacters(const QString& text, int script);

// Qt rich text of one text piece: escaped text in spans, white space kept. pixelSize is the base size;
// lineHeight a factor (1.45).
QString richText(const TextPiece& runs, int pixelSize, double lineHeight);

// Whether the piece's block is left out: one run of white space only.
bool isBlankPiece(const TextPiece& runs);

// Where an image source is loaded from, or none (inline data, or no way to tell where it lives).
std::optional<QString> resolveImageUrl(const QString& base, const QString& source, std::optional<qint64> examId,
                                       const std::optional<QString>& standaloneScope);

// Every image URL of the texts in order, each once at its first place.
QStringList extractImageUrls(const QString& base, const QStringList& htmlTexts, std::optional<qint64> examId,
                             const std::optional<QString>& standaloneScope);

// "standalone_<class>_<subject>": each trimmed, spaces turned into "_"; the image folder of a practice set
// that belongs to no exam.
QString standaloneScope(const QString& className, const QString& subject);

}  // namespace zorvi::questionmarkup
