/*
 * Builds small files wholly in memory and returns their bytes as strings, without touching the
 * disk. documentFile is the entry point by name: it picks a format from the extension and passes
 * the title to the PDF, Word or PNG code. A Word document is XML parts packed by storedZip, which
 * takes its checksums from crc32. The PDF and ZIP writers both record byte positions while they
 * append, so whatever is added must go in before the position of the next piece is taken. The
 * Base64 pair is independent of the rest.
 */
#include "demo_files.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "demo_crc32.h"
#include "demo_png.h"

namespace zorvi::demo {

namespace {

// Brackets delimit a PDF string and the backslash escapes, so each gets a backslash in front:
// "Fees (Term 1)" becomes "Fees \(Term 1\)". Without it, an unmatched bracket would break the
// page's text.
std::string pdfText(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\') {
            escaped += '\\';
        }
        escaped += c;
    }
    return escaped;
}

// Works in one pass, so the ampersands it adds are not escaped again. Quotes are left alone, which
// is enough for text between tags but not for attribute values.
std::string xmlText(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// ZIP numbers are little-endian, so the low byte goes first on whatever machine this runs. Bits
// above the lowest 16 are dropped.
void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// Low half first: 0x04034b50 becomes the bytes 50 4B 03 04, the "PK" mark that starts a ZIP entry.
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

std::string placeholderPdf(const std::vector<std::string>& lines) {
    std::string stream = "BT /F1 18 Tf 72 720 Td";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Td moves relative to the start of the previous line. The heading stands at y = 720; the
        // second line moves down 12 and then 16, to 692, and the third to 676. There is no
        // wrapping and no second page, so long or numerous lines run off the sheet.
        if (i == 1) {
            stream += " /F1 11 Tf 0 -12 Td";
        }
        stream += (i == 0 ? " (" : " 0 -16 Td (") + pdfText(lines[i]) + ") Tj";
    }
    stream += " ET";
    // An object's number is its place in this list plus one, and references such as "4 0 R" use
    // those numbers. Reordering or inserting means changing the references too. Length is taken
    // from the finished stream, after escaping.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The position must be noted before the object is appended, as the xref table points to
        // its first byte. Object 1 starts at 9, right after the header line.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The count is one more than the objects, because entry 0 is the head of the free list.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[24];
        // An xref entry must be exactly 20 bytes, so the space before the line break is needed.
        // The first object gives "0000000009 00000 n ".
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Writes the entries to one string and collects the central directory in another, since the
// directory must follow all entries. Sizes and positions are 32 bits and the number of files 16
// bits, so callers must stay below 4 GiB and 65536 files.
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string zip;
    std::string directory;
    for (const auto& [name, content] : files) {
        // Taken before the header is written: the directory entry points to the header, not to the
        // content.
        const auto offset = static_cast<std::uint32_t>(zip.size());
        const std::uint32_t crc = crc32(content);
        const auto size = static_cast<std::uint32_t>(content.size());
        const auto nameSize = static_cast<std::uint32_t>(name.size());
        // Local header: version 2.0, UTF-8 names, stored, no time stamp.
        put32(zip, 0x04034b50);
        put16(zip, 20);
        put16(zip, 0x0800);
        put16(zip, 0);
        put32(zip, 0x00210000);  // 1 January 1980
        put32(zip, crc);
        // Compressed and uncompressed size are equal because the content is stored as it is.
        put32(zip, size);
        put32(zip, size);
        put16(zip, nameSize);
        put16(zip, 0);
        zip += name;
        zip += content;

        // The directory entry repeats the fields of the local header, and readers expect both to
        // agree. A change to flags, date or sizes above belongs here too.
        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0x0800);
        put16(directory, 0);
        put32(directory, 0x00210000);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, nameSize);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    // Must be read before the directory is appended, as the end record gives the position where
    // the directory begins.
    const auto directoryOffset = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, static_cast<std::uint32_t>(files.size()));
    put16(zip, static_cast<std::uint32_t>(files.size()));
    put32(zip, static_cast<std::uint32_t>(directory.size()));
    put32(zip, directoryOffset);
    put16(zip, 0);
    return zip;
}

// Puts each cell in a paragraph of its own, even an empty one, because Word requires a paragraph
// in each table cell. The rows may differ in length; no cells are filled in.
std::string wordTable(const std::vector<std::vector<std::string>>& rows) {
    std::string table =
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
        "<w:tblBorders><w:top w:val=\"single\" w:sz=\"4\"/><w:left w:val=\"single\" w:sz=\"4\"/>"
        "<w:bottom w:val=\"single\" w:sz=\"4\"/><w:right w:val=\"single\" w:sz=\"4\"/>"
        "<w:insideH w:val=\"single\" w:sz=\"4\"/><w:insideV w:val=\"single\" w:sz=\"4\"/>"
        "</w:tblBorders></w:tblPr>";
    for (const auto& row : rows) {
        table += "<w:tr>";
        for (const std::string& cell : row) {
            table += "<w:tc><w:p><w:r><w:t xml:space=\"preserve\">" + xmlText(cell) + "</w:t></w:r></w:p></w:tc>";
        }
        table += "</w:tr>";
    }
    table += "</w:tbl>";
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        table + "<w:p/></w:body></w:document>";
    // The smallest set of parts Word opens: the content types, the relationship that names the
    // main document, and the document. The part names in the first two must match the third entry.
    return storedZip({
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"word/document.xml\"/></Relationships>"},
        {"word/document.xml", document},
    });
}

std::string base64(const std::string& bytes) {
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Three bytes make four digits. Writing i + 2 on the left avoids size() - 2, which would wrap
    // round for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts keep bytes of 128 and above from turning negative and setting the higher bits.
        const std::uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) |
                                (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                                static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += kDigits[(n >> 6) & 63];
        out += kDigits[n & 63];
    }
    // One or two bytes are left. "Ma" gives 0x4D6100, whose digits are T, W and E, and then one
    // "=", so "TWE="; a single byte ends in two.
    if (i < bytes.size()) {
        const std::uint32_t n = (static_cast<unsigned char>(bytes[i]) << 16) |
                                (i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> fromBase64(const std::string& text) {
    static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Padding is required, so unpadded text is refused. Empty text passes and yields empty bytes,
    // which differs from nothing.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t n = 0;
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            std::size_t digit = 0;
            // "=" counts as padding only in the last two places of the last group. Once it is
            // seen, another digit is refused, so "TWE=" is accepted but "TW=E" is not. Line breaks
            // and spaces are refused as well, not being digits.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++padding;
            } else if (padding > 0 || (digit = kDigits.find(c)) == std::string::npos) {
                return std::nullopt;
            }
            n = (n << 6) | static_cast<std::uint32_t>(digit);
        }
        out += static_cast<char>((n >> 16) & 255);
        // Each "=" stands for one byte less: "TWE=" has one, so two of the three bytes are
        // written.
        if (padding < 2) {
            out += static_cast<char>((n >> 8) & 255);
        }
        if (padding < 1) {
            out += static_cast<char>(n & 255);
        }
    }
    return out;
}

std::pair<std::string, std::string> documentFile(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // Lower-cases ASCII letters only, so "Map.PNG" is treated like "map.png".
    for (char& c : extension) {
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    // Only the last extension is cut off: "Fees.v2.docx" has the title "Fees.v2". Without a dot
    // the whole name is the title, as substr accepts npos as the length, and the empty extension
    // leads to the PDF at the end.
    const std::string title = name.substr(0, dot);
    if (extension == "docx") {
        return {wordTable({{title, ""}, {"Issued by", "Zorvi Academy"}, {"Session", "2025/2026"}}),
                "application/vnd.openxmlformats-officedocument.wordprocessingml.document"};
    }
    if (extension == "csv") {
        return {"Item,Amount (NGN)\r\nTuition,85000\r\nDevelopment levy,10000\r\nPTA levy,5000\r\n", "text/csv"};
    }
    if (extension == "png") {
        std::string upper = title;
        for (char& c : upper) {
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        Canvas map(480, 320);
        map.fill(0, 0, 480, 40, 200);
        map.text(16, 12, upper, 2);
        map.fill(40, 80, 180, 120, 220);
        map.text(60, 130, "FIELD", 3);
        map.fill(260, 80, 180, 120, 230);
        map.text(285, 130, "HALL", 3);
        map.line(130, 200, 130, 280, 60, 4);
        map.line(130, 280, 350, 280, 60, 4);
        map.text(150, 290, "GATE", 2);
        return {map.png(), "image/png"};
    }
    return {placeholderPdf(std::vector<std::string>{title, "Zorvi Academy", "Session 2025/2026"}), "application/pdf"};
}

}  // namespace zorvi::demo
