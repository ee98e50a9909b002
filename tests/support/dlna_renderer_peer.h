#pragma once

#include <QHostAddress>
#include <QString>

// The real renderer of the DLNA tests (gmediarender) in two network namespaces named after
// this process, so parallel runs never meet. `start` enters the control namespace with the
// calling thread (the test's main thread: what it creates from then on, the native library's
// own thread included, lives there); the destructor leaves it and removes everything.
class DlnaRendererPeer
{
public:
    DlnaRendererPeer();
    ~DlnaRendererPeer();
    DlnaRendererPeer(const DlnaRendererPeer &) = delete;
    DlnaRendererPeer &operator=(const DlnaRendererPeer &) = delete;

    // Empty when the renderer is up, else why it could not be started.
    QString start();
    // Stops the renderer (it says goodbye on the network); the namespaces stay.
    void stopRenderer();
    // Starts it again; false when it does not come up.
    bool startRenderer();

    static QHostAddress controlAddress() { return QHostAddress(QStringLiteral("10.200.0.1")); }
    static QString rendererName() { return QStringLiteral("Tonvale Test Renderer"); }
    // The renderer's RenderingControl volume 0..100 by a SOAP call of the test's own; -1 on
    // failure.
    static int rendererVolume();
    // The renderer's transport state by a SOAP call of the test's own; empty on failure.
    static QString rendererTransportState();

private:
    bool run(const QString &command, QString *output = nullptr);

    QString m_prefix;
    int m_originalNamespace = -1;
    bool m_started = false;
};
