#pragma once

// Small files the demo backend hands out in place of the real ones: PDFs, ZIP archives, Word documents and
// Base64 text.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvi::demo {

// A one-page PDF: the first line as a heading, the others below it.
std::string placeholderPdf(const std::vector<std::string>& lines);
inline std::string placeholderPdf(const std::string& title) {
    return placeholderPdf(std::vector<std::string>{title});
}

// A ZIP archive holding the files (name, content) uncompressed.
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& files);

// A Word document (.docx) whose body is one table, the first row its heading.
std::string wordTable(const std::vector<std::vector<std::string>>& rows);

std::string base64(const std::string& bytes);
// The bytes of Base64 text; nothing when the text is not Base64.
std::optional<std::string> fromBase64(const std::string& text);

// A school document of the type its name ends in (PDF, Word, CSV, PNG; a PDF for any other), and its media type.
std::pair<std::string, std::string> documentFile(const std::string& name);

}  // namespace zorvi::demo
