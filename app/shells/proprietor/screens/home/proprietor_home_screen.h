#pragma once

#include "shells/proprietor/widgets/proprietor_report_screen.h"

namespace zorvi {

// The "home" destination: the term's dashboard (today's attendance, the fee position, staff and students on
// roll, what needs attention and the last announcement), from the cached dashboard report.
class ProprietorHomeScreen : public ProprietorReportScreen {
    Q_OBJECT
public:
    explicit ProprietorHomeScreen(ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace zorvi
