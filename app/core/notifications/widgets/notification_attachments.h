#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "core/notifications/broadcast_attachment.h"

class QLabel;
class QVBoxLayout;

namespace zorvi {

class AsyncPager;
class Button;
class ListTile;
class ProviderContainer;

// The attachments of a broadcast in the notification sheet. The list is loaded once when the view is made
// (again on "Retry"): a thin progress bar meanwhile, "Could not load the attachments." with "Retry" when
// that failed, "No attachments." for none, otherwise one row per file (icon by media type, name, size).
// Tapping a row downloads the file into Documents/broadcast_files as "<id>_<name>" and opens it; several
// files may download at once, one file never twice at a time (its row shows a spinner meanwhile).
class NotificationAttachments : public QWidget {
    Q_OBJECT
public:
    NotificationAttachments(ProviderContainer& container, qint64 broadcastId, QWidget* parent = nullptr);

    enum class State { Loading, Failed, Empty, Listed };
    State state() const { return m_state; }
    QList<ListTile*> rows() const;
    Button* retryButton() const { return m_retry; }
    bool isOpening(qint64 attachmentId) const { return m_opening.contains(attachmentId); }

    // Downloads and opens the attachment, unless it is being opened already.
    QCoro::Task<> open(BroadcastAttachment attachment);

Q_SIGNALS:
    // The list was loaded (or failed) and is on screen.
    void loaded();

private:
    QCoro::Task<> load();
    void showState(State state);
    void showAttachments(const QList<BroadcastAttachment>& attachments);
    void showOpening(qint64 attachmentId, bool opening);
    void message(const QString& text);

    ProviderContainer& m_container;
    qint64 m_broadcastId;
    State m_state = State::Loading;
    AsyncPager* m_stack = nullptr;
    QWidget* m_rowsPage = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    Button* m_retry = nullptr;
    QList<std::pair<qint64, ListTile*>> m_rows;  // by attachment id, in the list's order
    QSet<qint64> m_opening;
};

}  // namespace zorvi
