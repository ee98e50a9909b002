/*
 * Builds the strip window around a control view it refers to but does not own, and loads the QML
 * that draws it. The window's minimum and maximum size are kept equal, so its size changes through
 * setStripWidth. Its place comes from the preferences store, or from the primary screen's corner
 * when nothing usable is stored. A drag starts in beginMove, and the position signals then keep
 * restarting a timer whose end writes the new place back.
 */
#include "lyric_strip_window.h"

#include "core/log/app_logger.h"
#include "core/settings/preferences_store.h"
#include "status_bar_control_view.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QScreen>

#include <cmath>

LyricStripWindow::LyricStripWindow(StatusBarControlView &view, double width)
    : m_view(view)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::WindowDoesNotAcceptFocus);
    setColor(Qt::transparent);
    setResizeMode(QQuickView::SizeRootObjectToView);
    const QSize size(int(std::lround(width)), int(std::lround(view.buttonHeight())));
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
    engine()->addImportPath(QStringLiteral("qrc:/"));
    // Initial properties must be given before setSource, because the root object is created there
    // and its bindings need both.
    setInitialProperties({{QStringLiteral("view"), QVariant::fromValue(&view)},
        {QStringLiteral("strip"), QVariant::fromValue(static_cast<QObject *>(this))}});
    setSource(QUrl(QStringLiteral("qrc:/Tonvale/Host/qml/LyricStrip.qml")));
    if (status() != QQuickView::Ready) {
        for (const QQmlError &error : errors())
            logError(QStringLiteral("StatusBar"), error.toString());
    }
    // Placed before the move signals are connected, so this first positioning is not taken for a
    // drag.
    setPosition(storedPosition().value_or(defaultPosition()));
    m_moveSettled.setSingleShot(true);
    m_moveSettled.setInterval(400);
    connect(&m_moveSettled, &QTimer::timeout, this, [this] {
        // Ends the drag: later position changes are not stored until beginMove runs again.
        m_moving = false;
        rememberPosition();
    });
    const auto moved = [this] {
        // Each step of a drag restarts the 400 ms wait, so one write follows the last step instead
        // of one per pixel.
        if (m_moving)
            m_moveSettled.start();
    };
    connect(this, &QWindow::xChanged, this, moved);
    connect(this, &QWindow::yChanged, this, moved);
}

LyricStripWindow::~LyricStripWindow() = default;

void LyricStripWindow::setStripWidth(double width)
{
    const QSize size(int(std::lround(width)), int(std::lround(m_view.buttonHeight())));
    if (size == this->size())
        return;
    // Bounds first in the order that never leaves the minimum above the maximum.
    if (size.width() > maximumWidth()) {
        // Growing from 300 to 400 raises the maximum first; the other order would briefly ask for
        // a minimum of 400 under a maximum of 300.
        setMaximumSize(size);
        setMinimumSize(size);
    } else {
        setMinimumSize(size);
        setMaximumSize(size);
    }
    resize(size);
}

QPoint LyricStripWindow::defaultPosition() const
{
    // Top right of the primary screen, clear of the panel's edge.
    const QScreen *primary = screen();
    if (!primary)
        return {0, 0};
    const QRect area = primary->availableGeometry();
    // On an area spanning x 0 to 1919, right() is 1919, so a strip 300 wide starts at 1611.
    return {area.right() - width() - 8, area.top() + 8};
}

std::optional<QPoint> LyricStripWindow::storedPosition()
{
    PreferencesStore *store = CurrentInstance<PreferencesStore>::find();
    if (!store)
        return std::nullopt;
    const QVariant value = store->value(QString::fromLatin1(positionKey));
    if (!value.isValid())
        return std::nullopt;
    const QJsonObject json = QJsonDocument::fromJson(value.toString().toUtf8()).object();
    const QJsonValue x = json.value(QStringLiteral("x"));
    const QJsonValue y = json.value(QStringLiteral("y"));
    if (!x.isDouble() || !y.isDouble())
        return std::nullopt; // unreadable: the default place
    return QPoint(x.toInt(), y.toInt());
}

void LyricStripWindow::beginMove()
{
    // False when the platform refuses the move; position changes are then not treated as a drag.
    m_moving = startSystemMove();
}

void LyricStripWindow::rememberPosition()
{
    PreferencesStore *store = CurrentInstance<PreferencesStore>::find();
    if (!store)
        return;
    const QJsonObject json{{QStringLiteral("x"), x()}, {QStringLiteral("y"), y()}};
    store->setText(QString::fromLatin1(positionKey),
        QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
}
