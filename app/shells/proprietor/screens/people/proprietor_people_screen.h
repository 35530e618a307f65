#pragma once

#include "shells/proprietor/widgets/proprietor_report_screen.h"

namespace zorvi {

// The "people" destination: the cached enrolment report, read only: the students of each class, this month's
// joiners and the recent leavers, every list whole and in the server's order.
class ProprietorPeopleScreen : public ProprietorReportScreen {
    Q_OBJECT
public:
    explicit ProprietorPeopleScreen(ProviderContainer& container, QWidget* parent = nullptr);
};

}  // namespace zorvi
