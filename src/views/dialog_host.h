#pragma once

#include "core/async/async_primitives.h"
#include "core/util/qt_timer.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

// What a dialog shows: a view of Tonvale.Views by its type name (or a full QML URL) and the
// properties it is created with.
struct DialogContent
{
    QString view;
    QVariantMap properties;
    bool operator==(const DialogContent &) const = default;
};

// A QML caller's handle on one dialog: `finished` carries its result (undefined when the
// dialog was dismissed or replaced). The host deletes it after it finished.
class DialogRequest : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("handed out by DialogHost.open")
public:
    using QObject::QObject;
Q_SIGNALS:
    void finished(const QVariant &result);
};

// The one dialog layer of the app: at most one dialog at a time, shown centred, as a side sheet
// or as a bottom sheet by the overlay. Every `show` gets a result, also when its dialog is
// dismissed (none) or replaced by the next one (none): no caller waits forever.
class DialogHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QUrl contentUrl READ contentUrl NOTIFY changed)
    Q_PROPERTY(QVariantMap contentProperties READ contentProperties NOTIFY changed)
    Q_PROPERTY(bool hasContent READ hasContent NOTIFY changed)
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    // Not "open": a property of that name would hide the invokable open() from QML.
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(bool centerWhenWide READ centerWhenWide NOTIFY changed)
    Q_PROPERTY(bool centerWhenTall READ centerWhenTall NOTIFY changed)
    // Counts the dialogs shown, so the overlay recreates its content for each new one.
    Q_PROPERTY(int generation READ generation NOTIFY changed)

public:
    using Result = std::shared_ptr<AsyncCompletion<QVariant>>;
    static constexpr int kAnimationMs = 200;

    explicit DialogHost(QObject *parent); // no default constructor: see Theme
    explicit DialogHost(TimerFactory timers, QObject *parent = nullptr);
    ~DialogHost() override;

    // Shows `content` (after the earlier dialog closed, 200 ms, when one is shown); the result
    // completes with what the dialog closes with.
    Result show(DialogContent content, bool centerWhenWide = false, bool centerWhenTall = false);
    // Completes the dialog's result, lets it animate out, then clears it 200 ms later.
    Q_INVOKABLE void close(const QVariant &result = QVariant());
    // Completes the pending result and marks the dialog as closing.
    void complete(const QVariant &result = QVariant());

    // The QML form of `show`.
    Q_INVOKABLE DialogRequest *open(const QString &view, const QVariantMap &properties = {},
        bool centerWhenWide = false, bool centerWhenTall = false);

    const std::optional<DialogContent> &content() const { return m_content; }
    QUrl contentUrl() const;
    QVariantMap contentProperties() const
    {
        return m_content ? m_content->properties : QVariantMap();
    }
    bool hasContent() const { return m_content.has_value(); }
    bool isVisible() const { return m_visible; }
    bool isOpen() const { return m_open; }
    bool centerWhenWide() const { return m_centerWhenWide; }
    bool centerWhenTall() const { return m_centerWhenTall; }
    int generation() const { return m_generation; }

    static DialogHost *create(QQmlEngine *engine, QJSEngine *);
    static DialogHost *&currentSlot();

Q_SIGNALS:
    void changed();

private:
    struct Pending
    {
        DialogContent content;
        bool centerWhenWide = false;
        bool centerWhenTall = false;
        Result result;
    };
    void install(Pending pending);
    std::unique_ptr<Timer> makeTimer();

    TimerFactory m_timers;
    std::optional<DialogContent> m_content;
    bool m_visible = false;
    bool m_open = false;
    bool m_centerWhenWide = false;
    bool m_centerWhenTall = false;
    int m_generation = 0;
    Result m_completer;
    // A show waiting for the earlier dialog's exit.
    std::optional<Pending> m_pending;
    std::unique_ptr<Timer> m_showTimer;
    std::vector<std::unique_ptr<Timer>> m_closeTimers;
};

enum class DialogType { success, error, warning, info };

// The standard confirmation: a title, a message, a primary and an optional secondary button and
// an optional check box under the message. Its primary button closes the dialog with true (or,
// with a check box, with {confirmed: true, optionChecked}); the secondary one with false.
struct ConfirmDialog
{
    DialogType type = DialogType::info;
    QString title;
    QString message;
    QString confirmText;
    std::optional<QString> cancelText; // none: a single button
    bool cancelEnabled = true; // false: the secondary button is shown disabled
    std::optional<QString> optionLabel;

    DialogContent content() const;
};

struct ConfirmOutcome
{
    bool confirmed = false;
    bool optionChecked = false;
    bool operator==(const ConfirmOutcome &) const = default;
};
// Reads what a confirmation closed with; a dismissal (none) and anything else is not confirmed.
ConfirmOutcome confirmOutcome(const QVariant &result);

// Confirmations are always centred.
QCoro::Task<ConfirmOutcome> confirm(DialogHost &host, ConfirmDialog dialog);
