#pragma once

#include "core/clock.h"
#include "core/util/debouncer.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

struct ThemeSettings;

// The picture pages draw when the user has none of their own (or it is gone).
inline constexpr const char *kDefaultBackgroundSource
    = "qrc:/Tonvale/Shell/assets/images/background.png";

// Writes the blurred copy of the picture at `path` next to it ("<name>_<blur>.jpg") and answers
// its path. Throws when the picture cannot be read or the copy cannot be written.
QCoro::Task<QString> blurredBackgroundVariant(QString path, double blur);

// The image source of the background pages draw: the stored picture (its blurred copy when a
// blur is set) when its file exists, else the default picture.
QString backgroundImageSource(const ThemeSettings &theme);

// Deletes the files of the background folder that belong to no picture of the current
// background: every file whose name begins with the current background's stem (the picture and
// its blurred copies) stays. With no current background nothing is deleted (the files of a
// background that was reset stay until the next save). Symbolic links are removed themselves,
// never followed.
void cleanUnusedBackgrounds(const QString &folder, const std::optional<QString> &currentBackground);

// The state and actions of the custom background page: import a picture, preview its blur,
// save it as the background with the seed colour of its palette.
class CustomBackgroundController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sourcePath READ sourcePath NOTIFY changed)
    Q_PROPERTY(QString shownPath READ shownPath NOTIFY changed)
    Q_PROPERTY(QString shownSource READ shownSource NOTIFY changed)
    Q_PROPERTY(double blur READ blur WRITE setBlur NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit CustomBackgroundController(QObject *parent = nullptr);
    // Tests: another folder, clock, timer of the blur preview and timers that limit how long
    // the palette of a saved picture may take.
    CustomBackgroundController(
        QString folder, const Clock *clock, QObject *parent = nullptr,
        std::unique_ptr<Timer> previewTimer = std::make_unique<QtTimer>(),
        TimerFactory paletteTimers = [] { return std::make_unique<QtTimer>(); });
    ~CustomBackgroundController() override;

    QString sourcePath() const { return m_source.value_or(QString()); }
    QString shownPath() const { return m_shown.value_or(QString()); }
    QString shownSource() const;
    double blur() const { return m_blur; }
    void setBlur(double blur);
    bool busy() const { return m_busy > 0; }
    QString folder() const { return m_folder; }

    // Copies the picked file into the background folder as "temp_<ms>.jpg"; false (with the
    // "Import Failed" toast) when nothing was picked or it cannot be copied.
    Q_INVOKABLE bool importPicture(const QUrl &picked);
    // The blurred copy of the chosen picture for the current blur, then shown. At most one
    // preview runs; a request made meanwhile runs once after it, with the blur of that time.
    Q_INVOKABLE void applyBlur();
    // The slider moved: the blur shows in the text at once, its preview 500 ms after the last
    // move.
    Q_INVOKABLE void moveBlur(double blur);
    Q_INVOKABLE void save();
    // Back to the built-in background: nothing stored, no primary colour, no file deleted.
    Q_INVOKABLE void reset();
    bool previewPending() const { return m_preview.isPending(); }

    QCoro::Task<void> applyBlurAsync();
    QCoro::Task<void> saveAsync();

Q_SIGNALS:
    void changed();
    void busyChanged();
    // A text for the user (toast kind: "success" or "error").
    void toast(const QString &text, const QString &kind);
    // The theme settings changed: pages redraw their background, schemes are recomputed.
    void appearanceChanged();

private:
    void setBusy(bool more);

    QString m_folder;
    const Clock *m_clock;
    TimerFactory m_paletteTimers;
    std::optional<QString> m_source;
    std::optional<QString> m_shown;
    double m_blur = 0;
    int m_busy = 0;
    bool m_blurRunning = false;
    bool m_blurAgain = false;
    Debouncer m_preview;
};
