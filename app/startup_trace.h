#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QWidget;

namespace zorvi {

// Time stamps of start-up for the start-up benchmark, written to stderr only when the environment variable
// ZORVI_STARTUP_TRACE is set:
//   zorvi-trace frame - <monotonic ns> <main-thread CPU ns>      the first frame of a shown window
//   zorvi-trace page <name> <monotonic ns> <main-thread CPU ns>  the first frame showing a watched page
// A frame is stamped as soon as the window has handled the event that painted it and flushed the backing store
// (or, for a paint outside those events, on the next event-loop turn). The benchmark's bare window uses the same
// class, so both are measured alike.
class StartupTrace final : public QObject {
public:
    static bool enabled();

    // Watches every paint of the application from now on.
    explicit StartupTrace(QObject* parent = nullptr);
    ~StartupTrace() override;

    // Pages are the direct children of `container`, named by their object names.
    void watchPages(QWidget* container);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notePaint(QWidget* widget);
    void flushStamps();

    bool m_framed = false;
    QList<std::pair<const char*, QByteArray>> m_pending;
    QPointer<QWidget> m_pages;
    QSet<QString> m_seen;
};

}  // namespace zorvi
