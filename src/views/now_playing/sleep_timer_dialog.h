#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The entry to the sleep timer: its dialog (with the success notice), or, while a timer runs,
// the question whether to cancel it.
QCoro::Task<void> openSleepTimer();

// The sleep timer dialog's side: the nine durations, the stop-after-song option and the
// start of the timer. It keeps no state of its own beyond what it was shown with.
class SleepTimerDialogController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showToast READ showToast WRITE setShowToast NOTIFY changed)
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)
    Q_PROPERTY(bool optionShown READ optionShown NOTIFY changed)
    Q_PROPERTY(bool stopWhenSongFinished READ stopWhenSongFinished NOTIFY changed)

public:
    explicit SleepTimerDialogController(QObject *parent = nullptr);

    bool showToast() const { return m_showToast; }
    void setShowToast(bool on);
    // Each {minutes, label}, shortest first.
    QVariantList choices() const;
    // Only for a current item that is not a radio station, and not in the TV layout.
    bool optionShown() const;
    bool stopWhenSongFinished() const;

    // Starts the timer (replacing a running one), tells the user when asked to, closes.
    Q_INVOKABLE void choose(int minutes);
    Q_INVOKABLE void toggleStopWhenSongFinished();
    // `openSleepTimer` for the views that show this entry.
    Q_INVOKABLE void open();

    // "15 min", "1 hr".
    static QString choiceLabel(int minutes);
    // The grid's columns in a width: one per 130 points, never none.
    Q_INVOKABLE static int columnsFor(double width);

Q_SIGNALS:
    void changed();

private:
    bool m_showToast = false;
};
