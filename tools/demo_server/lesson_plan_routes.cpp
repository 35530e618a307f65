// Lesson plans: the switch that lets a person try a partial save. While the file "drop_next_attachment" is in
// the data folder, the next extra attachment upload is stored and then its connection is cut before the reply
// is complete (the file is removed), so the app sees a lost connection after the file arrived.
//   touch build/demo/demo_data/drop_next_attachment

#include <filesystem>

#include "staff_school.h"

namespace zorvi::demo {

bool takeAttachmentDropSwitch(const DemoSchool& school) {
    if (school.dataFolder.empty()) {
        return false;
    }
    std::error_code error;
    return std::filesystem::remove(std::filesystem::path(school.dataFolder) / "drop_next_attachment", error);
}

void cutReply(httplib::Response& res) {
    // The status line and headers go out, then the body stops: the client never gets a whole reply.
    res.set_content_provider(64, "application/json",
                             [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
}

}  // namespace zorvi::demo
