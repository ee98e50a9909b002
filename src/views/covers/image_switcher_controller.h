#pragma once

#include "core/image/image_processor.h"
#include "core/util/debouncer.h"
#include "core/util/qt_timer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// A picture the switcher can show: where the view finds it and a key naming the picture; two
// entries show the same picture when their keys are equal.
struct ImageEntry
{
    QUrl source;
    QString key;
    bool isEmpty() const { return source.isEmpty(); }
    bool operator==(const ImageEntry &) const = default;
};

// The backdrop of the now-playing views: two slots the view cross-fades between. A new cover
// is taken 1.5 seconds after it is given and shown 2 seconds after the last cover taken, so
// skipping through songs fades once, to the last one. Covers are turned into blurred
// backdrops by the switcher's own image processor (off the window's thread, cached on disk).
class ImageSwitcherController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl slotA READ slotA NOTIFY changed)
    Q_PROPERTY(QUrl slotB READ slotB NOTIFY changed)
    Q_PROPERTY(bool showingA READ showingA NOTIFY changed)
    Q_PROPERTY(QUrl defaultBackground READ defaultBackground NOTIFY changed)

public:
    static constexpr int kCoverDelayMs = 1500;
    static constexpr int kSwitchDelayMs = 2000;

    // What turns a cover file into an entry (tests wrap the processor to watch it).
    using CoverProcessing
        = std::function<QCoro::Task<ProcessedImage>(const ImageProcessor &, QString)>;
    struct Environment
    {
        std::unique_ptr<ImageProcessor> processor;
        TimerFactory timers;
        // The app's default background picture (a resource or a file path).
        QString defaultAsset;
        CoverProcessing processCover;
    };
    static Environment defaultEnvironment();

    // Starts loading the default background.
    explicit ImageSwitcherController(QObject *parent = nullptr);
    explicit ImageSwitcherController(Environment environment, QObject *parent = nullptr);
    ~ImageSwitcherController() override;

    QUrl slotA() const { return m_slotA.source; }
    QUrl slotB() const { return m_slotB.source; }
    const ImageEntry &entryA() const { return m_slotA; }
    const ImageEntry &entryB() const { return m_slotB; }
    const ImageEntry &pending() const { return m_pending; }
    bool showingA() const { return m_showingA; }
    QUrl defaultBackground() const { return m_defaultBackground.source; }
    const ImageEntry &defaultEntry() const { return m_defaultBackground; }
    // Slot A's picture, else the default background's.
    QUrl firstSlotImage() const;

    // The current item's cover file, or none for the default background.
    QCoro::Task<void> setCover(std::optional<QString> cover);
    void switchImage();
    QCoro::Task<void> loadDefaultBackground();
    // The load started at creation (tests wait for it).
    QCoro::Task<void> *pendingDefaultLoad() { return m_defaultLoad ? &*m_defaultLoad : nullptr; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<std::optional<ImageEntry>> processed(QString cover);
    QCoro::Task<std::optional<ImageEntry>> entryFor(std::optional<QString> cover);
    const ImageEntry &visible() const { return m_showingA ? m_slotA : m_slotB; }

    Environment m_env;
    ImageEntry m_slotA;
    ImageEntry m_slotB;
    bool m_showingA = true;
    ImageEntry m_defaultBackground;
    ImageEntry m_pending;
    Debouncer m_switchDebounced;
    std::optional<QCoro::Task<void>> m_defaultLoad;
};
