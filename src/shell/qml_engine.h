#pragma once

#include <QUrl>

class QQmlEngine;

// Lets the engine find the app's QML modules (Tonvale.Shell, Tonvale.Views, Tonvale.Pages),
// which live in the resources of App.
void setUpQmlEngine(QQmlEngine &engine);
// The root view's window.
QUrl rootViewUrl();
