#pragma once

#include "core/async/next_turn.h"

#include <QObject>

#include <coroutine>
#include <memory>

// Resumes `handle` in a later turn once the first of `signals` of `sender` fires. The
// connections belong to a child of `sender`, so they go with it; `QObject::destroyed` may be
// one of the signals, since a sender's children outlive its `destroyed`. A burst of signals
// resumes once (QCoro 0.8's signal awaiter breaks on signals that fire in bursts).
template <typename Sender, typename... Signals>
void resumeOnFirstSignal(Sender *sender, std::coroutine_handle<> handle, Signals... signals)
{
    auto *context = new QObject(sender);
    auto done = std::make_shared<bool>(false);
    auto fire = [context, done, handle] {
        if (*done)
            return;
        *done = true;
        context->deleteLater();
        resumeInLaterTurn(handle);
    };
    (QObject::connect(sender, signals, context, fire), ...);
}
