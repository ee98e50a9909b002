#include "core/async/detached.h"

#include "core/log/app_logger.h"

void detail::logDetachedFailure(const QString &error)
{
    logWarning(
        QStringLiteral("Task"), QStringLiteral("A task nobody waited for failed: %1").arg(error));
}

void runDetached(const QObject *context, QCoro::Task<void> task, DetachedFailure onFailure)
{
    // Everything is passed as parameters, which live in the coroutine's frame; captures would go
    // with the temporary lambda.
    static_cast<void>([](QPointer<const QObject> guard, bool guarded, QCoro::Task<void> running,
                          DetachedFailure failed) -> QCoro::Task<void> {
        try {
            co_await running;
        } catch (...) {
            const QString error = errorText(std::current_exception());
            // A null context and a destroyed one both leave `guard` null; `guarded` tells them
            // apart, so only the former still reaches `failed`.
            if (failed && (!guarded || guard))
                failed(error);
            else
                detail::logDetachedFailure(error);
        }
    }(QPointer<const QObject>(context), context != nullptr, std::move(task), std::move(onFailure)));
}
