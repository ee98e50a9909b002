#pragma once

#include "core/async/async_primitives.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// The question before streaming over a mobile network while that is not allowed: lift the
// restriction for good, lift it for this one request, or give up. A play request waits for
// the answer of the dialog its presenter shows; every way that dialog ends answers.
class MobileDataPrompt : public QObject
{
    Q_OBJECT
public:
    enum class Choice { lift, liftThisTimeOnly, cancel };
    Q_ENUM(Choice)

    // Shows the dialog; its result completes with what the dialog closed with (a choice's
    // name, or none when it was dismissed or replaced).
    using Presenter = std::function<std::shared_ptr<AsyncCompletion<QVariant>>()>;

    explicit MobileDataPrompt(Presenter presenter = {}, QObject *parent = nullptr);
    ~MobileDataPrompt() override;
    // The app's question (found while its owner keeps it registered).
    static MobileDataPrompt *&currentSlot();

    void setPresenter(Presenter presenter) { m_presenter = std::move(presenter); }

    // True when a play request has to ask first: streaming over mobile data is not allowed
    // and the current network is a mobile one.
    static bool isNeeded();

    // Shows the question and completes with the answer: true when playing may go on. With no
    // dialog to show it on, the answer is no.
    QCoro::Task<bool> ask();
    // What the dialog closed with, taken as the answer: true when playing may go on. "Lift"
    // also allows mobile streaming for good and saves the setting.
    static bool apply(const QVariant &result);
    // The name a dialog closes with for a choice.
    static QString nameOf(Choice choice);

    static QString title();
    static QString message();
    static QString liftText();
    static QString liftThisTimeOnlyText();
    static QString cancelText();

Q_SIGNALS:
    void requested();

private:
    Presenter m_presenter;
};
