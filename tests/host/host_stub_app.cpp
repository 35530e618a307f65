// A stand-in for data/app.so in the host's tests: a root view that reports what reached it. In process the test
// reads the report; in a host program started with ZORVI_STUB_CLOSE set, the view prints it on standard output
// once its window shows, and closes the window. With ZORVI_STUB_FAIL set no view is made.

#include <QApplication>
#include <QPainter>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <string>

namespace {

std::string report;

void note(const QString& line) {
    report += line.toStdString();
    report += '\n';
}

class StubRootView final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        QWidget* top = window();
        if (!top->isVisible()) {
            if (!m_paintedHidden) {
                note(QStringLiteral("paint hidden"));
                m_paintedHidden = true;
            }
            return;
        }
        if (m_reportedShown) {
            return;
        }
        m_reportedShown = true;
        const qreal ratio = top->devicePixelRatioF();
        // The largest picture, and one drawn at a size in between.
        note(QStringLiteral("icon %1 %2")
                 .arg(top->windowIcon().actualSize(QSize(512, 512)).width())
                 .arg(top->windowIcon().pixmap(QSize(24, 24)).width()));
        note(QStringLiteral("paint shown %1x%2 native %3x%4 covers %5")
                 .arg(top->width())
                 .arg(top->height())
                 .arg(qRound(top->width() * ratio))
                 .arg(qRound(top->height() * ratio))
                 .arg(geometry() == top->rect() ? 1 : 0));
        if (qEnvironmentVariableIsSet("ZORVI_STUB_CLOSE")) {
            QTimer::singleShot(0, top, [top] {
                std::fputs(report.c_str(), stdout);
                std::fflush(stdout);
                top->close();
            });
        }
    }

private:
    bool m_paintedHidden = false;
    bool m_reportedShown = false;
};

}  // namespace

extern "C" Q_DECL_EXPORT QWidget* zorviCreateRootView(const QStringList& arguments) {
    QStringList quoted;
    for (const QString& argument : arguments) {
        quoted.append(u'[' + argument + u']');
    }
    note(QStringLiteral("arguments ") + quoted.join(u' '));
    if (qEnvironmentVariableIsSet("ZORVI_STUB_FAIL")) {
        return nullptr;
    }
    auto* view = new StubRootView;
    view->setFocusPolicy(Qt::StrongFocus);
    // Measured as it is made, as the application's text is: the fonts are looked up now.
    view->setMinimumHeight(view->fontMetrics().height());
    return view;
}

extern "C" Q_DECL_EXPORT void* zorviPluginRegistrar(const char* registrationName) {
    note(QStringLiteral("registrar ") + QString::fromUtf8(registrationName));
    return &report;
}

#define ZORVI_STUB_ENTRY(name)                                                                   \
    extern "C" Q_DECL_EXPORT void name(void* registrar) {                                        \
        note(QStringLiteral(#name) + (registrar == &report ? QString() : QStringLiteral(" ?"))); \
    }
ZORVI_STUB_ENTRY(zorviRegisterNetworkReachability)
ZORVI_STUB_ENTRY(zorviRegisterSecureStorage)
ZORVI_STUB_ENTRY(zorviRegisterSqliteProvider)
ZORVI_STUB_ENTRY(zorviRegisterUrlLauncher)
#undef ZORVI_STUB_ENTRY

// What the stub saw so far, for a test in the same process; reading it clears it.
extern "C" Q_DECL_EXPORT const char* zorviStubReport() {
    static std::string taken;
    taken = std::exchange(report, std::string());
    return taken.c_str();
}
