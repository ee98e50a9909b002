#pragma once

#include <QJSEngine>
#include <QQmlEngine>

// What the QML singletons of the app hand to an engine: the instance the app registered (the
// app keeps owning it), else one the engine owns (a test that registered none).
template <typename T> T *appOwnedSingleton(QQmlEngine *engine)
{
    if (T *instance = T::currentSlot()) {
        QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
        return instance;
    }
    return new T(engine);
}
