#pragma once

#include "core/async/async_primitives.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

// The question before streaming over a mobile network while that is not allowed: lift the
// restriction for good, lift it for this one request, or give up. A play request waits for
// the answer; the dialog face listens to `requested` and answers through `answer` or `close`.
class MobileDataPrompt : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
public:
    enum class Choice { lift, liftThisTimeOnly, cancel };
    Q_ENUM(Choice)

    explicit MobileDataPrompt(QObject *parent = nullptr);
    ~MobileDataPrompt() override;
    // The app's question (found while its owner keeps it registered).
    static MobileDataPrompt *&currentSlot();

    // True when a play request has to ask first: streaming over mobile data is not allowed
    // and the current network is a mobile one.
    static bool isNeeded();

    // Shows the question and completes with the answer: true when playing may go on. An open
    // question is closed first (as with "no").
    QCoro::Task<bool> ask();
    // "Lift" also allows mobile streaming for good and saves the setting.
    Q_INVOKABLE void answer(MobileDataPrompt::Choice choice);
    // Closed without a button: no.
    Q_INVOKABLE void close();
    bool isOpen() const { return m_answer != nullptr; }

    static QString title();
    static QString message();
    static QString liftText();
    static QString liftThisTimeOnlyText();
    static QString cancelText();

Q_SIGNALS:
    void requested();
    void openChanged();

private:
    void finish(bool yes);

    std::shared_ptr<AsyncCompletion<bool>> m_answer;
};
