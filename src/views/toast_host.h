#pragma once

#include "core/util/qt_timer.h"

#include <QObject>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

enum class ToastKind { success, info, warning, error };

// The toast, notice and loading layers above every page (and above an open dialog). Each toast
// lives 2.5 s from the moment it was shown, whatever comes after it; the one notice lives 2 s
// from its last text; the loading layer stays until it is dismissed.
class ToastHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Every shown toast as {key, message, kind, closing}, oldest first.
    Q_PROPERTY(QVariantList toasts READ toasts NOTIFY toastsChanged)
    Q_PROPERTY(bool noticeShown READ noticeShown NOTIFY noticeChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool loadingShown READ loadingShown NOTIFY loadingChanged)
    Q_PROPERTY(QString loadingMessage READ loadingMessage NOTIFY loadingChanged)
    // A fraction from 0 to 1, or -1 for an activity spinner.
    Q_PROPERTY(double loadingProgress READ loadingProgress NOTIFY loadingChanged)

public:
    static constexpr int kToastMs = 2500;
    static constexpr int kNoticeMs = 2000;
    static constexpr int kFadeMs = 200;

    explicit ToastHost(QObject *parent); // no default constructor: see Theme
    explicit ToastHost(TimerFactory timers, QObject *parent = nullptr);
    ~ToastHost() override;

    Q_INVOKABLE void showSuccessToast(const QString &message);
    Q_INVOKABLE void showWarningToast(const QString &message);
    // Without a message: "Unknown Error".
    Q_INVOKABLE void showErrorToast(const QVariant &message = QVariant());
    void showToast(ToastKind kind, const QString &message);
    Q_INVOKABLE void showNotice(const QString &message);
    // Without a message: "Loading..."; without a progress: a spinner.
    Q_INVOKABLE void showLoading(
        const QVariant &message = QVariant(), const QVariant &progress = QVariant());
    Q_INVOKABLE void dismissLoading();

    QVariantList toasts() const;
    bool noticeShown() const { return m_noticeShown; }
    QString notice() const { return m_notice; }
    bool loadingShown() const { return m_loadingShown; }
    QString loadingMessage() const { return m_loadingMessage; }
    double loadingProgress() const { return m_loadingProgress; }

    static ToastHost *create(QQmlEngine *engine, QJSEngine *);
    static ToastHost *&currentSlot();

Q_SIGNALS:
    void toastsChanged();
    void noticeChanged();
    void loadingChanged();

private:
    struct Toast
    {
        QString message;
        ToastKind kind = ToastKind::info;
        bool closing = false;
        std::unique_ptr<Timer> timer;
    };

    TimerFactory m_timers;
    std::map<int, Toast> m_toasts; // by key, in showing order
    int m_nextKey = 1;
    bool m_noticeShown = false;
    QString m_notice;
    std::unique_ptr<Timer> m_noticeTimer;
    bool m_loadingShown = false;
    QString m_loadingMessage;
    double m_loadingProgress = -1;
};

// The same, callable from anywhere: they go to the registered host (to the log without one).
void showSuccessToast(const QString &message);
void showWarningToast(const QString &message);
void showErrorToast(const std::optional<QString> &message = std::nullopt);
void showNotice(const QString &message);
void showLoading(const std::optional<QString> &message = std::nullopt,
    std::optional<double> progress = std::nullopt);
void dismissLoading();
