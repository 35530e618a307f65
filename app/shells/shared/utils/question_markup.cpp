/*
 * Turns question HTML into text and image pieces, writes Qt rich text from the text pieces and
 * works out where the images are loaded from. parse finds tags by pattern, counts the open styles
 * and decodes the text between tags into runs; an image ends the text piece before it. richText
 * takes one such piece, while extractImageUrls parses whole texts and hands each image source to
 * resolveImageUrl. Nothing is kept between calls except constant patterns and the tag set, built
 * on first use.
 */
#include "shells/shared/utils/question_markup.h"

#include <QRegularExpression>
#include <QSet>

namespace zorvi::questionmarkup {

using namespace Qt::StringLiterals;

namespace {

// Group 1 is the slash of a closing tag, group 2 the name, group 3 the attributes with their
// leading white space. The name must follow at once, so "x < 3" stays text.
const QRegularExpression& tagPattern() {
    static const QRegularExpression re(uR"(<(/?)([a-zA-Z][a-zA-Z0-9]*)(\s[^<>]*)?/?>)"_s);
    return re;
}

// The value needs at least one character: src="" does not match, and parse then falls back to
// data-exam-image.
const QRegularExpression& srcPattern() {
    static const QRegularExpression re(uR"(\bsrc\s*=\s*["']([^"']+)["'])"_s, QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& examImagePattern() {
    static const QRegularExpression re(uR"(\bdata-exam-image\s*=\s*["']([^"']+)["'])"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& placeholderPattern() {
    static const QRegularExpression re(uR"(<img\b[^>]*?\bdata-exam-image\s*=\s*["'][^"']*["'][^>]*?/?>)"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The lower-case names that parse takes out of the text. One without a branch there, such as
// "span" or "table", disappears without effect.
const QSet<QString>& markupTags() {
    static const QSet<QString> tags{u"b"_s,  u"strong"_s, u"i"_s,     u"em"_s,    u"u"_s,     u"sub"_s,  u"sup"_s,
                                    u"br"_s, u"p"_s,      u"div"_s,   u"li"_s,    u"ul"_s,    u"ol"_s,   u"tr"_s,
                                    u"td"_s, u"th"_s,     u"table"_s, u"tbody"_s, u"thead"_s, u"span"_s, u"img"_s,
                                    u"h1"_s, u"h2"_s,     u"h3"_s,    u"h4"_s,    u"h5"_s,    u"h6"_s};
    return tags;
}

// The counters of open style tags while the parse walks the text.
struct Styles {
    // Counters, not flags, because tags nest: in "<b>x<strong>y</strong>z</b>" bold goes 1, 2, 1,
    // 0, so z is still bold.
    int bold = 0;
    int italic = 0;
    int underline = 0;
    int sub = 0;
    int sup = 0;
};

// Stops at 0. A stray "</b>" would otherwise leave -1, and the next "<b>" would only bring it back
// to 0, which is not bold.
void change(int& counter, bool closing) {
    counter = closing ? std::max(0, counter - 1) : counter + 1;
}

// Empty stretches between adjacent tags are dropped, so no run added here has empty text.
// Neighbours of equal style are not joined.
void addRun(TextPiece& pending, const QString& text, const Styles& styles) {
    if (text.isEmpty()) {
        return;
    }
    // Subscript wins while both kinds are open.
    const int script = styles.sub > 0 ? -1 : (styles.sup > 0 ? 1 : 0);
    pending.append({text, styles.bold > 0, styles.italic > 0, styles.underline > 0, script});
}

// The first value of the attribute, or none without one of at least one character.
std::optional<QString> attribute(const QRegularExpression& pattern, const QString& attributes) {
    const QRegularExpressionMatch match = pattern.match(attributes);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1);
}

// Returns 0 for a character without a form in this table. The digits are contiguous: '3' gives
// 0x2083.
char32_t subscriptOf(char32_t c) {
    if (c >= U'0' && c <= U'9') {
        return 0x2080 + (c - U'0');
    }
    switch (c) {
        case U'+':
            return 0x208A;
        case U'-':
            return 0x208B;
        case U'=':
            return 0x208C;
        case U'(':
            return 0x208D;
        case U')':
            return 0x208E;
        case U'a':
            return 0x2090;
        case U'e':
            return 0x2091;
        case U'o':
            return 0x2092;
        case U'x':
            return 0x2093;
        case U'n':
            return 0x2099;
        default:
            return 0;
    }
}

// Only 4 to 9 can be computed ('7' gives 0x2077); the forms of 1, 2 and 3 lie in Latin-1 and need
// cases of their own. Returns 0 for a character without a form here.
char32_t superscriptOf(char32_t c) {
    if (c >= U'4' && c <= U'9') {
        return 0x2074 + (c - U'4');
    }
    switch (c) {
        case U'0':
            return 0x2070;
        case U'1':
            return 0x00B9;
        case U'2':
            return 0x00B2;
        case U'3':
            return 0x00B3;
        case U'+':
            return 0x207A;
        case U'-':
            return 0x207B;
        case U'=':
            return 0x207C;
        case U'(':
            return 0x207D;
        case U')':
            return 0x207E;
        case U'n':
            return 0x207F;
        case U'i':
            return 0x2071;
        default:
            return 0;
    }
}

// Escaped for rich text; line breaks become explicit breaks.
QString escaped(const QString& text) {
    // Escaping comes first, or the inserted breaks would be escaped too. "\r\n" is replaced before
    // "\n", or its "\r" would stay behind.
    QString html = text.toHtmlEscaped();
    html.replace(u"\r\n"_s, u"<br/>"_s);
    html.replace(u'\n', u"<br/>"_s);
    return html;
}

// Takes off one closing slash, so that callers can append a path starting with "/" without
// doubling it.
QString trimmedBase(const QString& base) {
    return base.endsWith(u'/') ? base.chopped(1) : base;
}

}  // namespace

// Works in three steps: the named references, then the decimal ones in a single pass, then the
// ampersand. Hexadecimal references such as "&#x41;" match none of them and stay as written.
QString decode(const QString& text) {
    if (!text.contains(u'&')) {
        return text;
    }
    QString out = text;
    out.replace(u"&nbsp;"_s, u" "_s);
    out.replace(u"&lt;"_s, u"<"_s);
    out.replace(u"&gt;"_s, u">"_s);
    out.replace(u"&quot;"_s, u"\""_s);
    out.replace(u"&#39;"_s, u"'"_s);
    out.replace(u"&apos;"_s, u"'"_s);
    static const QRegularExpression numeric(uR"(&#(\d+);)"_s);
    QString replaced;
    qsizetype cursor = 0;
    QRegularExpressionMatchIterator it = numeric.globalMatch(out);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        replaced += QStringView(out).mid(cursor, match.capturedStart() - cursor);
        bool ok = false;
        // "&#65;" gives 65 and so "A". A number too large for uint, as in "&#99999999999;", clears
        // ok.
        const uint code = match.captured(1).toUInt(&ok);
        // Not a number we can read, or not a character: left as written.
        const bool valid = ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (valid) {
            const char32_t c = code;
            replaced += QString::fromUcs4(&c, 1);
        } else {
            replaced += match.captured(0);
        }
        cursor = match.capturedEnd();
    }
    replaced += QStringView(out).mid(cursor);
    replaced.replace(u"&amp;"_s, u"&"_s);
    return replaced;
}

// Walks the tags from left to right; cursor is the end of the last tag taken out. "a<b>b</b><img
// src='x.png'>c" gives a text piece of "a" and bold "b", the image "x.png" and a text piece of
// "c". Open styles carry on across an image, and an empty html gives no pieces.
QList<Piece> parse(const QString& html) {
    QList<Piece> pieces;
    TextPiece pending;
    Styles styles;
    qsizetype cursor = 0;
    // Hands over the collected runs and leaves pending empty for the next piece. With nothing
    // collected it adds no piece, so two adjacent images have none between them.
    const auto flush = [&pieces, &pending] {
        if (!pending.isEmpty()) {
            pieces.append(std::exchange(pending, {}));
        }
    };

    QRegularExpressionMatchIterator it = tagPattern().globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(2).toLower();
        if (!markupTags().contains(name)) {
            continue;  // shown literally: the cursor stays
        }
        // The text before the tag must be added before the counters change, since it still has the
        // old styles.
        addRun(pending, decode(html.mid(cursor, match.capturedStart() - cursor)), styles);
        cursor = match.capturedEnd();
        const bool closing = !match.captured(1).isEmpty();

        if (name == u"b"_s || name == u"strong"_s) {
            change(styles.bold, closing);
        } else if (name == u"i"_s || name == u"em"_s) {
            change(styles.italic, closing);
        } else if (name == u"u"_s) {
            change(styles.underline, closing);
        } else if (name == u"sub"_s) {
            change(styles.sub, closing);
        } else if (name == u"sup"_s) {
            change(styles.sup, closing);
        } else if (name == u"br"_s) {
            addRun(pending, u"\n"_s, styles);
        } else if (name == u"p"_s || name == u"div"_s || name == u"li"_s || name == u"tr"_s || name == u"h1"_s ||
                   name == u"h2"_s || name == u"h3"_s || name == u"h4"_s) {
            // Only the closing tag breaks the line: "<p>a</p><p>b</p>" gives "a\nb\n", and
            // richText later cuts the last break.
            if (closing) {
                addRun(pending, u"\n"_s, styles);
            }
        } else if (name == u"td"_s || name == u"th"_s) {
            // Spaces set the cells of a row apart; the break comes from the closing "tr".
            if (closing) {
                addRun(pending, u"   "_s, styles);
            }
        } else if (name == u"img"_s && !closing) {
            const QString attributes = match.captured(3);
            std::optional<QString> source = attribute(srcPattern(), attributes);
            if (!source) {
                source = attribute(examImagePattern(), attributes);
            }
            const QString value = source.value_or(QString()).trimmed();
            if (!value.isEmpty()) {
                // The text so far has to be closed first, or it would land after the image.
                flush();
                pieces.append(ImagePiece{value});
            }
        }
    }
    QString rest = html.mid(cursor);
    // tagPattern rejects a tag with "<" inside an attribute, such as <img alt="a<b"
    // data-exam-image="x">. In the text after the last markup tag such a placeholder is removed
    // here instead of being shown.
    rest.remove(placeholderPattern());
    addRun(pending, decode(rest), styles);
    flush();
    return pieces;
}

// All or nothing: superscript "2n" maps fully, but "nd" gives none because "d" has no form, so a
// run never mixes mapped and plain characters. Any script that is not negative is read as
// superscript; an empty text gives an empty string.
std::optional<QString> scriptCharacters(const QString& text, int script) {
    QString mapped;
    for (const char32_t c : text.toUcs4()) {
        const char32_t replacement = script < 0 ? subscriptOf(c) : superscriptOf(c);
        if (replacement == 0) {
            return std::nullopt;
        }
        mapped += QString::fromUcs4(&replacement, 1);
    }
    return mapped;
}

QString richText(const TextPiece& pieceRuns, int pixelSize, double lineHeight) {
    // Line breaks that close a piece (a paragraph's end, a break before an image) would show as empty lines, and
    // so would the white space that markup laid out on lines of its own leaves after them: the piece ends where
    // its last line of text ends. Line breaks between lines of text stay.
    TextPiece runs = pieceRuns;
    // Walks backwards over white space, across runs if need be. Afterwards run is the last run
    // with visible text and end the length to keep of it; run is -1 when there is no visible text.
    // For "Why?" followed by " \n" the result is run 0 and end 4.
    qsizetype run = runs.size() - 1;
    qsizetype end = run >= 0 ? runs.at(run).text.size() : 0;
    bool breaksLine = false;
    while (run >= 0) {
        const QString& text = runs.at(run).text;
        while (end > 0 && text.at(end - 1).isSpace()) {
            breaksLine = breaksLine || text.at(end - 1) == u'\n' || text.at(end - 1) == u'\r';
            --end;
        }
        if (end > 0) {
            break;
        }
        if (--run >= 0) {
            end = runs.at(run).text.size();
        }
    }
    // Without a line break among them, closing spaces are kept as written. With run at -1 the
    // resize empties the list, and the result is an empty div.
    if (breaksLine) {
        runs.resize(run + 1);
        if (run >= 0) {
            runs.last().text.truncate(end);
        }
    }
    // Qt reads the line height as a percentage: a factor of 1.45 becomes 145%.
    QString html =
        u"<div style=\"white-space:pre-wrap; line-height:"_s + QString::number(qRound(lineHeight * 100)) + u"%;\">"_s;
    for (const Run& run : runs) {
        QString style;
        if (run.bold) {
            style += u"font-weight:700;"_s;
        }
        if (run.italic) {
            style += u"font-style:italic;"_s;
        }
        if (run.underline) {
            style += u"text-decoration:underline;"_s;
        }
        QString text = run.text;
        if (run.script != 0) {
            // Mapped characters are already small and shifted, so they need no font size or
            // alignment.
            if (const std::optional<QString> mapped = scriptCharacters(run.text, run.script)) {
                text = *mapped;
            } else {
                // No Unicode form for some character: smaller text, lowered or raised.
                const int size = qRound((pixelSize > 0 ? pixelSize : 14) * 0.7);
                // A pixelSize of 16 gives 11.2, rounded to 11 px. A pixelSize of 0 or less counts
                // as 14, which gives 10 px.
                style += u"font-size:"_s + QString::number(size) + u"px;vertical-align:"_s +
                         (run.script < 0 ? u"sub"_s : u"super"_s) + u';';
            }
        }
        html += style.isEmpty() ? escaped(text) : u"<span style=\""_s + style + u"\">"_s + escaped(text) + u"</span>"_s;
    }
    html += u"</div>"_s;
    return html;
}

// The size is tested first because last() must not be called on an empty list; a piece without
// runs therefore gives false.
bool isBlankPiece(const TextPiece& runs) {
    return runs.size() == 1 && runs.last().text.trimmed().isEmpty();
}

// Tries the forms from most to least specific, so the order of the tests matters: a path into
// exam_images also contains a slash and would otherwise be joined to the root unchanged. Only a
// bare file name depends on examId and standaloneScope.
std::optional<QString> resolveImageUrl(const QString& base, const QString& source, std::optional<qint64> examId,
                                       const std::optional<QString>& standaloneScope) {
    if (source.startsWith(u"data:"_s)) {
        return std::nullopt;
    }
    if (source.startsWith(u"http://"_s) || source.startsWith(u"https://"_s)) {
        return source;
    }
    const QString root = trimmedBase(base);
    // Anything may stand before "exam_images", but exactly a folder and a file must follow.
    // "uploads/exam_images/12/a.png" becomes "/admin/cbt/exams/12/images/a.png" under the root.
    static const QRegularExpression examImages(uR"((?:^|/)exam_images/([^/]+)/([^/]+)$)"_s);
    if (const QRegularExpressionMatch match = examImages.match(source); match.hasMatch()) {
        static const QRegularExpression digits(uR"(^\d+$)"_s);
        const QString folder = match.captured(1);
        const QString file = match.captured(2);
        // A folder of digits is an exam's id; any other name is the folder of a practice set.
        if (digits.match(folder).hasMatch()) {
            return root + u"/admin/cbt/exams/"_s + folder + u"/images/"_s + file;
        }
        return root + u"/admin/cbt/practice/images/"_s + folder + u'/' + file;
    }
    if (source.startsWith(u'/')) {
        return root + source;
    }
    if (source.contains(u'/')) {
        return root + u'/' + source;
    }
    // A positive exam id takes precedence over the practice scope.
    if (examId && *examId > 0) {
        return root + u"/admin/cbt/exams/"_s + QString::number(*examId) + u"/images/"_s + source;
    }
    if (standaloneScope && !standaloneScope->isEmpty()) {
        return root + u"/admin/cbt/practice/images/"_s + *standaloneScope + u'/' + source;
    }
    return std::nullopt;
}

QStringList extractImageUrls(const QString& base, const QStringList& htmlTexts, std::optional<qint64> examId,
                             const std::optional<QString>& standaloneScope) {
    QStringList urls;
    QSet<QString> seen;
    for (const QString& html : htmlTexts) {
        for (const Piece& piece : parse(html)) {
            if (const auto* image = std::get_if<ImagePiece>(&piece)) {
                const std::optional<QString> url = resolveImageUrl(base, image->source, examId, standaloneScope);
                // Duplicates are judged by the resolved URL, not the source: with examId 12,
                // "a.png" and "exam_images/12/a.png" count as one. The set answers the lookup
                // while the list keeps the order.
                if (url && !seen.contains(*url)) {
                    seen.insert(*url);
                    urls.append(*url);
                }
            }
        }
    }
    return urls;
}

// " JSS 1 " and "Basic Science" give "standalone_JSS_1_Basic_Science". Each inner space becomes
// its own "_", so two in a row give two.
QString standaloneScope(const QString& className, const QString& subject) {
    const auto part = [](const QString& text) { return text.trimmed().replace(u' ', u'_'); };
    return u"standalone_"_s + part(className) + u'_' + part(subject);
}

}  // namespace zorvi::questionmarkup
