#include <cstdio>
#include <fstream>
#include <random>

#include "demo_server.h"

namespace zorvi::demo {

namespace {

std::string base64Url(const std::string& in) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned value = 0;
    int bits = -6;
    for (unsigned char c : in) {
        value = (value << 8) + c;
        bits += 8;
        while (bits >= 0) {
            out.push_back(kAlphabet[(value >> bits) & 0x3F]);
            bits -= 6;
        }
    }
    if (bits > -6) {
        out.push_back(kAlphabet[((value << 8) >> (bits + 8)) & 0x3F]);
    }
    return out;  // unpadded, as tokens carry it
}

std::string randomHex(int bytes) {
    static std::random_device device;
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        const unsigned v = device() & 0xFF;
        out.push_back(kHex[v >> 4]);
        out.push_back(kHex[v & 0xF]);
    }
    return out;
}

}  // namespace

Account* DemoSchool::accountByPhone(const std::string& phone) {
    for (auto& a : accounts) {
        if (a.phone() == phone) {
            return &a;
        }
    }
    return nullptr;
}

Account* DemoSchool::accountById(int userId) {
    for (auto& a : accounts) {
        if (a.userId() == userId) {
            return &a;
        }
    }
    return nullptr;
}

std::optional<std::pair<Account*, std::string>> DemoSchool::sessionOf(const httplib::Request& req) {
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.rfind(prefix, 0) != 0) {
        return std::nullopt;
    }
    const auto it = sessions.find(header.substr(prefix.size()));
    if (it == sessions.end()) {
        return std::nullopt;
    }
    Account* account = accountById(it->second.first);
    if (!account) {
        return std::nullopt;
    }
    return std::make_pair(account, it->second.second);
}

std::string DemoSchool::issueToken(const Account& account, const std::string& shell) {
    const Json header{{"alg", "none"}, {"typ", "JWT"}};
    const Json payload{{"user_id", account.userId()}, {"shell", shell}, {"nonce", randomHex(4)}};
    std::string token = base64Url(header.dump()) + "." + base64Url(payload.dump()) + "." + randomHex(16);
    sessions[token] = {account.userId(), shell};
    return token;
}

bool loadAccounts(DemoSchool& school, const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "Cannot read the demo accounts file %s\n", path.c_str());
        return false;
    }
    const Json doc = Json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("accounts") || !doc["accounts"].is_array()) {
        std::fprintf(stderr, "The demo accounts file %s is not valid\n", path.c_str());
        return false;
    }
    for (const auto& a : doc["accounts"]) {
        school.accounts.push_back(Account{a});
    }
    return true;
}

void reply(httplib::Response& res, int status, const Json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

Json jsonBody(const httplib::Request& req) {
    Json body = Json::parse(req.body, nullptr, false);
    return body.is_object() ? body : Json::object();
}

std::string placeholderPdf(const std::string& title) {
    std::string text;
    for (const char c : title) {
        if (c == '(' || c == ')' || c == '\\') {
            text += '\\';
        }
        text += c;
    }
    const std::string stream = "BT /F1 18 Tf 72 720 Td (" + text + ") Tj ET";
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        char line[24];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace zorvi::demo
