#include "shells/proprietor/widgets/proprietor_report_screen.h"

#include <QVBoxLayout>

namespace zorvi {

ProprietorReportScreen::ProprietorReportScreen(ProviderContainer& container, const QString& name, QWidget* parent)
    : QWidget(parent), m_container(container) {
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new ProprietorReportView(this);
    layout->addWidget(m_view);
}

ProprietorReportScreen::~ProprietorReportScreen() = default;

QCoro::Task<> ProprietorReportScreen::refresh() {
    return m_refresh();
}

}  // namespace zorvi
