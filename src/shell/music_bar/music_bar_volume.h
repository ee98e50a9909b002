#pragma once

#include "core/util/debouncer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class Timer;

// The music bar's volume block: passes the slider's volume on and, while the slider moves and
// for half a second after the last release, has the time label show the volume in percent.
class MusicBarVolume : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool previewing READ previewing NOTIFY previewChanged)
    Q_PROPERTY(QString previewText READ previewText NOTIFY previewChanged)

public:
    // Sets the volume through the music bar's model.
    explicit MusicBarVolume(QObject *parent = nullptr);
    MusicBarVolume(std::function<void(double)> setVolume, std::unique_ptr<Timer> timer,
        QObject *parent = nullptr);
    ~MusicBarVolume() override;

    bool previewing() const { return m_preview.has_value(); }
    QString previewText() const;

    // The slider moved to `volume` (0..1) while dragged.
    Q_INVOKABLE void changed(double volume);
    // The drag ended at `volume`.
    Q_INVOKABLE void changeEnded(double volume);

    // A volume as a whole percent, 0..100, its fraction cut off (0.759 reads 75).
    static int percentOf(double volume);

Q_SIGNALS:
    void previewChanged();

private:
    void setPreview(std::optional<double> volume);

    std::function<void(double)> m_setVolume;
    Debouncer m_clear;
    std::optional<double> m_preview;
};
