#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

#include "core/providers/provider_container.h"
#include "core/ui/refreshable.h"
#include "shells/parent/data/parent_models.h"

class QLabel;
class QStackedWidget;

namespace zorvi {

class EmptyState;
class ErrorPane;

// The picture of a gate code: the image text decoded as strict standard Base64, then read as an image. None
// when the text breaks the Base64 rules (a character outside the alphabet) or the bytes are no image. Held in
// memory only: the code is never written to disk.
std::optional<QImage> qrImageOf(const QString& imageBase64);

// A gate code drawn 280 × 280 inside an 8-point white margin (the scanners' quiet zone), scaled without
// smoothing so that every module keeps its hard edges. A new image replaces the old one in place.
class QrCodeImage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 280;
    static constexpr int kMargin = 8;

    explicit QrCodeImage(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// The "qr" destination: the selected child's gate code, large enough to be scanned from the screen at the
// gate. It only shows the code: nothing is saved, shared or printed.
class ParentQrScreen : public QWidget, public Refreshable {
    Q_OBJECT
public:
    enum class View { NoChild, Loading, Failure, Code };

    explicit ParentQrScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~ParentQrScreen() override;

    // Fetches the code again and waits for it; nothing without a child.
    QCoro::Task<> refresh() override;

    View view() const;
    ErrorPane* failurePane() const { return m_failure; }
    QWidget* card() const { return m_card; }
    QrCodeImage* codeImage() const { return m_image; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* classLabel() const { return m_className; }
    // "The QR code could not be displayed.", shown in place of an image that cannot be read.
    QLabel* undisplayableLabel() const { return m_undisplayable; }

private:
    void showChild(const std::optional<Child>& child);
    void showValue(const AsyncValue<ChildQrCode>& value);
    void showCode(const ChildQrCode& code);
    void showFailure(const QString& error, bool retrying);
    void retry();

    ProviderContainer& m_container;
    std::optional<Child> m_child;
    bool m_settled = false;

    QStackedWidget* m_pages = nullptr;
    EmptyState* m_noChild = nullptr;
    QWidget* m_loading = nullptr;
    ErrorPane* m_failure = nullptr;
    QWidget* m_codePage = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_className = nullptr;
    QrCodeImage* m_image = nullptr;
    QWidget* m_undisplayableBox = nullptr;
    QLabel* m_undisplayable = nullptr;

    Subscription m_childSubscription;
    Subscription m_codeSubscription;
};

}  // namespace zorvi
